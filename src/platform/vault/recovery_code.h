#pragma once

// The recovery code: 30 symbols of Crockford's base32 alphabet (150 random
// bits) shown as six dashed groups of five, "7K2QF-…". People copy it by hand
// from paper, so a typed code is forgiving: any case, any separators, and the
// letters people confuse with digits read as those digits.

#include <string>
#include <string_view>

#include "platform/vault/crypto.h"

namespace geno::platform {

inline constexpr std::string_view kRecoveryAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

// Each symbol is the alphabet entry at the low 5 bits of one random byte.
std::string newRecoveryCode(const RandomFill& random = secureRandom);

// Upper case (full Unicode case mapping), I and L read as 1, O as 0, then
// everything outside the alphabet dropped: the secret the recovery key is
// derived from.
std::string normaliseRecoveryCode(std::string_view typed);

}  // namespace geno::platform
