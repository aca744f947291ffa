/*
 * Walks the French text once from left to right, copying each placeholder whole and everything
 * else one character at a time, while a running count of the units outside placeholders decides
 * how many dots go in before the closing bracket.
 */
#include "core/i18n/pseudo.h"

#include "core/base/utf16.h"

namespace geno::i18n {
namespace {

// Look-alikes of a…z, lower then upper case.
constexpr char32_t kLower[26] = {0x00E1, 0x0180, 0x00E7, 0x0111, 0x00E9, 0x0192, 0x011D, 0x0125, 0x00ED,
                                 0x0135, 0x0138, 0x0142, 0x0271, 0x00F1, 0x00F8, 0x00FE, 0x01EB, 0x0155,
                                 0x0161, 0x0167, 0x00FA, 0x1E7D, 0x0175, 0x1E8B, 0x00FD, 0x017E};
// Must stay in the same alphabetical order as kLower, since the letter's distance from 'A' is the
// index: 'C' takes entry 2, 0x00C7.
constexpr char32_t kUpper[26] = {0x00C1, 0x0181, 0x00C7, 0x0110, 0x00C9, 0x0191, 0x011C, 0x0124, 0x00CD,
                                 0x0134, 0x0136, 0x0141, 0x1E40, 0x00D1, 0x00D8, 0x00DE, 0x01EA, 0x0154,
                                 0x0160, 0x0166, 0x00DA, 0x1E7C, 0x0174, 0x1E8A, 0x00DD, 0x017D};

}  // namespace

std::string pseudoLocalise(std::string_view french) {
  std::string out = "\u27E6";
  std::size_t counted = 0;  // UTF-16 units outside placeholders
  std::size_t pos = 0;
  while (pos < french.size()) {
    if (french[pos] == '{') {
      const std::size_t close = french.find('}', pos);
      // A brace that is never closed falls through to the last branch, copied and counted like
      // ordinary text.
      if (close != std::string_view::npos) {
        out.append(french.substr(pos, close - pos + 1));
        pos = close + 1;
        continue;
      }
    }
    // Copy one character (all its UTF-8 bytes), swapping ASCII letters.
    const unsigned char c = static_cast<unsigned char>(french[pos]);
    if (c >= 'a' && c <= 'z') {
      appendUtf8(out, kLower[c - 'a']);
      ++counted, ++pos;
    } else if (c >= 'A' && c <= 'Z') {
      appendUtf8(out, kUpper[c - 'A']);
      ++counted, ++pos;
    } else {
      // Continuation bytes have the form 10xxxxxx, so "é" (C3 A9) moves end by two; the size check
      // stops a sequence cut short at the end.
      std::size_t end = pos + 1;
      while (end < french.size() && (static_cast<unsigned char>(french[end]) & 0xC0) == 0x80) ++end;
      const std::string_view character = french.substr(pos, end - pos);
      out.append(character);
      counted += utf16Length(character);
      pos = end;
    }
  }
  // ceil(0.3 × counted) without floating-point surprises.
  const std::size_t dots = (counted * 3 + 9) / 10;
  // 7 units give (21 + 9) / 10 = 3 dots, 10 also give 3, and an empty text gives none.
  for (std::size_t i = 0; i < dots; ++i) out += "\u00B7";
  return out + "\u27E7";
}

}  // namespace geno::i18n
