/*
 * Decides from a stored JSON record whether the terms must be shown again, and writes that record
 * on acceptance.
 */
#include "app/shell/terms.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "core/base/number_text.h"

namespace geno::app {

bool termsPending(const std::optional<std::string>& stored) {
  if (!stored || stored->empty()) return true;
  // With exceptions off, broken JSON gives a discarded value, which counts as pending.
  const auto record = nlohmann::json::parse(*stored, nullptr, false);
  if (record.is_discarded() || !record.is_object() || !record.contains("version")) return true;
  const auto& version = record["version"];
  std::optional<double> number;
  if (version.is_number()) number = version.get<double>();
  if (version.is_string()) number = parseNumber(version.get<std::string>());
  // So 2.5 and 0 are pending, while 3 passes.
  if (!number || *number != std::floor(*number) || *number < 1) return true;
  return *number < kTermsVersion;
}

std::string termsAcceptance(TimePoint now) {
  nlohmann::ordered_json record{{"version", kTermsVersion}, {"le", isoUtc(now)}};
  return record.dump();
}

}  // namespace geno::app
