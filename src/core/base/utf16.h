#pragma once

// UTF-8 text measured and cut the way the file formats and the interface
// count it: in UTF-16 code units. Every length limit, cut and hash that the
// program shares with other implementations goes through here, so that no
// rule counts bytes by accident.

#include <cstddef>
#include <string>
#include <string_view>

namespace geno {

// One code point of the UTF-8 text at `pos`, advancing past it, as the
// decoder of web browsers reads it: a malformed sequence yields one U+FFFD
// for its longest valid beginning, and the byte that broke it is read again
// as the start of the next character.
char32_t decodeUtf8(std::string_view utf8, std::size_t& pos);

// Number of UTF-16 code units of a UTF-8 text (a character outside the basic
// plane counts twice). A malformed sequence counts one unit, as the
// replacement character it decodes to.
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
