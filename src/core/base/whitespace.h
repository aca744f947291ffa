#pragma once

// White space as typed text knows it: the characters that trimming a field,
// a blank after a date qualifier or the blanks before a typed number stand
// for. The set is the one of JavaScript's trim() and \s (tab, line ends,
// blanks, no-break spaces, the Unicode space separators, the byte order
// mark), so that texts stored by other implementations read the same here.

#include <string_view>

namespace geno {

bool isWhiteSpace(char32_t codePoint);

// The text without leading and trailing white space.
std::string_view trimWhiteSpace(std::string_view utf8);
// The text without leading white space.
std::string_view trimLeadingWhiteSpace(std::string_view utf8);

}  // namespace geno
