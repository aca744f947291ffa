#pragma once

// The strength advice shown under every new-password field. It only advises:
// the one rule enforced anywhere is the 8-character minimum.

#include <array>
#include <string>
#include <string_view>

namespace geno::platform {

struct PasswordStrength {
  int score = 0;      // 0 to 4
  std::string label;  // catalogue key: "mdp.faible" …; empty for an empty password
  int percent = 0;    // fill of the meter
  friend bool operator==(const PasswordStrength&, const PasswordStrength&) = default;
};

// Keyboard rows and alphabet runs: four consecutive characters of any of
// them make a password weak.
inline constexpr std::array<std::string_view, 4> kPasswordRuns = {"abcdefghijklmnopqrstuvwxyz", "01234567890",
                                                                  "azertyuiop", "qwertyuiop"};

// Passwords (lower case) that people pick first; long enough to pass the
// minimum, which is why they need a list.
inline constexpr std::array<std::string_view, 15> kCommonPasswords = {
    "motdepasse", "password",   "password1", "iloveyou", "bonjour1", "sunshine", "football", "administrateur",
    "azertyuiop", "qwertyuiop", "123456789", "12345678", "11111111", "00000000", "abcdefgh"};

PasswordStrength passwordStrength(std::string_view password);

}  // namespace geno::platform
