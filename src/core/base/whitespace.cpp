#include "core/base/whitespace.h"

#include "core/base/utf16.h"

namespace geno {

bool isWhiteSpace(char32_t codePoint) {
  // Unicode's White_Space property (a closed list, stable across versions)
  // plus the byte order mark, minus NEL (U+0085), which JavaScript does not
  // count as a blank.
  switch (codePoint) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
      return true;
    default:
      return codePoint >= 0x2000 && codePoint <= 0x200A;
  }
}

std::string_view trimLeadingWhiteSpace(std::string_view utf8) {
  std::size_t offset = 0;
  while (offset < utf8.size()) {
    std::size_t next = offset;
    if (!isWhiteSpace(decodeUtf8(utf8, next))) break;
    offset = next;
  }
  return utf8.substr(offset);
}

std::string_view trimWhiteSpace(std::string_view utf8) {
  utf8 = trimLeadingWhiteSpace(utf8);
  // Blanks are well-formed characters, so reading forwards finds the same
  // end of the last non-blank character as reading backwards would.
  std::size_t end = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    if (!isWhiteSpace(decodeUtf8(utf8, pos))) end = pos;
  }
  return utf8.substr(0, end);
}

}  // namespace geno
