/*
 * Walks UTF-8 text one code point at a time to measure, cut or convert it in UTF-16 units.
 * Measuring, cutting and toUtf16 share decodeUtf8, so they agree on how malformed bytes count;
 * toUtf8 goes the other way through appendUtf8.
 */
#include "core/base/utf16.h"

namespace geno {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

// The WHATWG rule: the lead byte says how many continuation bytes follow and
// within which range the first of them must lie (no overlong form, no
// surrogate, nothing above U+10FFFF).
char32_t decodeUtf8(std::string_view s, std::size_t& pos) {
  const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  // The caller must ensure pos is inside the text. The lead byte is consumed whatever follows, so
  // loops over the text always advance.
  const unsigned char lead = byteAt(pos++);
  if (lead < 0x80) return lead;
  std::size_t needed = 0;
  unsigned char lower = 0x80;
  unsigned char upper = 0xBF;
  char32_t cp = 0;
  // 0xC0 and 0xC1 could only start overlong forms, so they fall through to the replacement. For
  // "é" (C3 A9), the lead leaves 3 and the next byte makes 0xE9.
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1, cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2, cp = lead & 0x0F;
    // Below 0xA0 the value would fit in two bytes; after 0xED, anything above 0x9F would be a
    // surrogate.
    if (lead == 0xE0) lower = 0xA0;
    if (lead == 0xED) upper = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3, cp = lead & 0x07;
    if (lead == 0xF0) lower = 0x90;
    if (lead == 0xF4) upper = 0x8F;
  } else {
    return kReplacement;
  }
  for (; needed > 0; --needed) {
    // Text cut off mid-character gives one replacement for all the bytes read so far.
    if (pos >= s.size()) return kReplacement;
    const unsigned char c = byteAt(pos);
    if (c < lower || c > upper) return kReplacement;  // `c` is read again
    // The narrowed range applies only to the first continuation byte.
    lower = 0x80, upper = 0xBF;
    cp = (cp << 6) | (c & 0x3F);
    ++pos;
  }
  return cp;
}

std::size_t utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    units += decodeUtf8(utf8, pos) >= 0x10000 ? 2 : 1;
  }
  return units;
}

std::string_view utf16Prefix(std::string_view utf8, std::size_t units) {
  std::size_t used = 0;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    // Decoding advances a copy, so pos stays before a character that does not fit.
    std::size_t next = pos;
    const std::size_t width = decodeUtf8(utf8, next) >= 0x10000 ? 2 : 1;
    if (used + width > units) break;
    used += width;
    pos = next;
  }
  return utf8.substr(0, pos);
}

std::u16string toUtf16(std::string_view utf8) {
  std::u16string out;
  // Enough for any input: no character takes more UTF-16 units than it has UTF-8 bytes.
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t cp = decodeUtf8(utf8, pos);
    if (cp >= 0x10000) {
      // U+1F600 less 0x10000 is 0xF600: the top ten bits give 0xD83D, the low ten 0xDE00.
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

// The code point is not checked here; toUtf8 replaces lone surrogates before calling.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string toUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    const char16_t u = utf16[i];
    // The bounds test must come before the look at the next unit, since a high surrogate may end
    // the text.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      appendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(utf16[i + 1]) - 0xDC00));
      // The low half is already used; without this step it would be read again as unpaired.
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      appendUtf8(out, kReplacement);
    } else {
      appendUtf8(out, u);
    }
  }
  return out;
}

}  // namespace geno
