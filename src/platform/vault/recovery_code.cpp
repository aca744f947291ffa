#include "platform/vault/recovery_code.h"

#include <array>

#include "core/i18n/locale_rules.h"

namespace geno::platform {

std::string newRecoveryCode(const RandomFill& random) {
  constexpr std::size_t kSymbols = 30;
  constexpr std::size_t kGroup = 5;
  std::array<std::uint8_t, kSymbols> bytes{};
  random(bytes);
  std::string code;
  for (std::size_t i = 0; i < kSymbols; ++i) {
    if (i > 0 && i % kGroup == 0) code += '-';
    code += kRecoveryAlphabet[bytes[i] & 0x1F];
  }
  wipe(bytes);
  return code;
}

std::string normaliseRecoveryCode(std::string_view typed) {
  // Full case mapping, as a browser's toUpperCase does: "ß" becomes "SS" and
  // the ligature "ﬁ" becomes "FI", whose I then reads as 1.
  std::string upper = i18n::upperCase(typed);
  std::string normalised;
  for (char c : upper) {
    if (c == 'I' || c == 'L') c = '1';
    if (c == 'O') c = '0';
    if (kRecoveryAlphabet.find(c) != std::string_view::npos) normalised += c;
  }
  wipe(upper);
  return normalised;
}

}  // namespace geno::platform
