/*
 * Writes doubles in JavaScript's form and reads decimal text back. The writer takes the shortest
 * digits from the scientific form, then places the decimal point itself according to the exponent.
 */
#include "core/base/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "core/base/std_compat.h"

namespace geno {

std::string jsNumberText(double value) {
  if (std::isnan(value)) return "NaN";
  if (value == 0) return "0";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  if (value < 0) return "-" + jsNumberText(-value);

  // Shortest round-trip digits in scientific form: d[.ddd]e±x.
  char buffer[64];
  const auto result = compat::toCharsScientific(buffer, buffer + sizeof buffer, value);
  const std::string_view sci(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const std::size_t ePos = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, ePos)) {
    if (c != '.') digits.push_back(c);
  }
  const int exponent = std::atoi(std::string(sci.substr(ePos + 1)).c_str());
  const int k = static_cast<int>(digits.size());
  // For 150, "1.5e+02" gives digits "15", k = 2 and n = 3, so the next line appends one zero.
  const int n = exponent + 1;  // value = 0.digits × 10^n

  if (k <= n && n <= 21) return digits + std::string(static_cast<std::size_t>(n - k), '0');
  // The point falls inside the digits: "125" with n = 2 gives "12.5".
  if (0 < n && n <= 21) return digits.substr(0, static_cast<std::size_t>(n)) + "." + digits.substr(static_cast<std::size_t>(n));
  // 0.001 has n = -2, so two zeros go before the "1".
  if (-6 < n && n <= 0) return "0." + std::string(static_cast<std::size_t>(-n), '0') + digits;

  // Exponent form has one digit before the point, hence n - 1: 1e21 has n = 22 and gives "1e+21".
  const int e = n - 1;
  std::string out(1, digits[0]);
  if (k > 1) out += "." + digits.substr(1);
  out += e < 0 ? "e-" : "e+";
  out += std::to_string(std::abs(e));
  return out;
}

std::optional<double> parseNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // fromChars refuses a leading '+', so it is dropped here; "+" alone then fails as empty.
  if (text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto result = compat::fromChars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

}  // namespace geno
