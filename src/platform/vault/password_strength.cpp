/*
 * Scores a new password from 0 to 4 and pairs the score with a label key and a meter percentage.
 * Length and variety of characters earn points, and then any one of three weakness checks pulls
 * the score back to 1.
 */
#include "platform/vault/password_strength.h"

#include <algorithm>

#include "core/base/utf16.h"
#include "core/i18n/locale_rules.h"

namespace geno::platform {
namespace {

constexpr std::size_t kMinimum = 8;
constexpr std::size_t kRunLength = 4;

// One character repeated, compared as typed (case kept).
bool isOneCharacterRepeated(std::string_view password) {
  std::size_t pos = 0;
  const char32_t first = decodeUtf8(password, pos);
  while (pos < password.size()) {
    if (decodeUtf8(password, pos) != first) return false;
  }
  return true;
}

// Expects lower-case text. Tries every four-character window of each run, forwards only: "7890" is
// found, "0987" is not.
bool containsRun(std::string_view lower) {
  // Iterator forms: the browser module's standard library has no ranges algorithms.
  return std::any_of(kPasswordRuns.begin(), kPasswordRuns.end(), [&](std::string_view run) {
    for (std::size_t start = 0; start + kRunLength <= run.size(); ++start) {
      if (lower.find(run.substr(start, kRunLength)) != std::string_view::npos) return true;
    }
    return false;
  });
}

// Works on bytes, so an accented letter's UTF-8 bytes count as "other", like punctuation.
int characterClasses(std::string_view password) {
  bool lower = false, upper = false, digit = false, other = false;
  for (const char c : password) {
    if (c >= 'a' && c <= 'z') {
      lower = true;
    } else if (c >= 'A' && c <= 'Z') {
      upper = true;
    } else if (c >= '0' && c <= '9') {
      digit = true;
    } else {
      other = true;
    }
  }
  return int(lower) + int(upper) + int(digit) + int(other);
}

}  // namespace

PasswordStrength passwordStrength(std::string_view password) {
  if (password.empty()) return {0, "", 0};
  const std::size_t length = utf16Length(password);
  if (length < kMinimum) return {0, "mdp.tropCourt", 12};

  // "Bleu-Cheval-42!" has 15 units and four classes: 1 + 1 + 1 = 3, so "mdp.bon" at 75 percent.
  int score = 1;
  if (length >= 12) ++score;
  if (length >= 16) ++score;
  if (characterClasses(password) >= 3) ++score;

  const std::string lower = i18n::lowerCase(password);
  const bool common = std::find(kCommonPasswords.begin(), kCommonPasswords.end(), lower) != kCommonPasswords.end();
  if (isOneCharacterRepeated(password) || common || containsRun(lower)) score = 1;

  // Keeps the score a valid index into the labels below.
  score = std::clamp(score, 1, 4);
  static constexpr std::array<std::string_view, 5> kLabels = {"", "mdp.faible", "mdp.moyen", "mdp.bon",
                                                              "mdp.excellent"};
  return {score, std::string(kLabels[score]), score * 25};
}

}  // namespace geno::platform
