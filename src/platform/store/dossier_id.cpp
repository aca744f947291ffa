#include "platform/store/dossier_id.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string_view>

namespace geno::platform {
namespace {

constexpr std::string_view kDigits = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr int kRadix = 36;
constexpr std::size_t kSuffixLength = 6;

}  // namespace

std::string base36Fraction(double fraction) {
  // Digits are produced until the written value is closer to `fraction` than
  // to either neighbouring double; the last digit is rounded half to even and
  // a carry runs back through the digits already written.
  double delta = 0.5 * (std::nextafter(fraction, std::numeric_limits<double>::infinity()) - fraction);
  delta = std::max(std::nextafter(0.0, 1.0), delta);
  std::string digits;
  if (fraction < delta) return digits;
  do {
    fraction *= kRadix;
    delta *= kRadix;
    const int digit = static_cast<int>(fraction);
    digits += kDigits[digit];
    fraction -= digit;
    if (fraction > 0.5 || (fraction == 0.5 && (digit & 1))) {
      if (fraction + delta > 1) {
        while (!digits.empty()) {
          const int last = static_cast<int>(kDigits.find(digits.back()));
          if (last + 1 < kRadix) {
            digits.back() = kDigits[last + 1];
            break;
          }
          digits.pop_back();
        }
        break;
      }
    }
  } while (fraction >= delta);
  return digits;
}

double randomFraction() {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  return static_cast<double>(generator() >> 11) * 0x1.0p-53;  // 53 random bits: every double step of [0, 1)
}

std::string newDossierId(TimePoint now, double fraction) {
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  return "patient-" + std::to_string(millis) + "-" + base36Fraction(fraction).substr(0, kSuffixLength);
}

}  // namespace geno::platform
