#include "core/base/whitespace.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace geno {

bool isWhiteSpace(char32_t codePoint) {
  // ICU's White_Space property plus the byte order mark, minus NEL (U+0085),
  // which JavaScript does not count as a blank.
  if (codePoint == 0xFEFF) return true;
  if (codePoint == 0x85) return false;
  return u_isUWhiteSpace(static_cast<UChar32>(codePoint));
}

std::string_view trimLeadingWhiteSpace(std::string_view utf8) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
  const auto length = static_cast<int32_t>(utf8.size());
  int32_t offset = 0;
  while (offset < length) {
    int32_t next = offset;
    UChar32 c = 0;
    U8_NEXT(bytes, next, length, c);
    if (c < 0 || !isWhiteSpace(static_cast<char32_t>(c))) break;
    offset = next;
  }
  return utf8.substr(static_cast<std::size_t>(offset));
}

std::string_view trimWhiteSpace(std::string_view utf8) {
  utf8 = trimLeadingWhiteSpace(utf8);
  const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
  auto end = static_cast<int32_t>(utf8.size());
  while (end > 0) {
    int32_t previous = end;
    UChar32 c = 0;
    U8_PREV(bytes, 0, previous, c);
    if (c < 0 || !isWhiteSpace(static_cast<char32_t>(c))) break;
    end = previous;
  }
  return utf8.substr(0, static_cast<std::size_t>(end));
}

}  // namespace geno
