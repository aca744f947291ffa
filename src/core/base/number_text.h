#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace geno {

// A number written as JavaScript writes it (Number.prototype.toString):
// the shortest digits that read back to the same value, integers without a
// fraction, exponent form only from 1e21 up and below 1e-6, and -0 as "0".
// The file format's checksum and every number shown in a text depend on
// this exact form, so it has one home.
std::string jsNumberText(double value);

// Reads a whole text as a decimal number ("12", "-3.5", "1e3"); nothing
// when any character is left over or the value is not finite.
std::optional<double> parseNumber(std::string_view text);

}  // namespace geno
