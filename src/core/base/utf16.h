#pragma once

// UTF-8 text measured and cut the way the file formats and the interface
// count it: in UTF-16 code units. Every length limit, cut and hash that the
// program shares with other implementations goes through here, so that no
// rule counts bytes by accident.

#include <cstddef>
#include <string>
#include <string_view>

namespace geno {

// Number of UTF-16 code units of a UTF-8 text (a character outside the basic
// plane counts twice). Invalid bytes count one unit each, as the replacement
// character they decode to.
std::size_t utf16Length(std::string_view utf8);

// The longest prefix of at most `units` UTF-16 code units. A character that
// would be split in half is left out whole.
std::string_view utf16Prefix(std::string_view utf8, std::size_t units);

// Conversions; invalid UTF-8 becomes U+FFFD, unpaired surrogates become U+FFFD.
std::u16string toUtf16(std::string_view utf8);
std::string toUtf8(std::u16string_view utf16);

// Appends the UTF-8 form of one code point.
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace geno
