#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace geno {

using TimePoint = std::chrono::system_clock::time_point;

// Where "now" comes from; tests inject a fixed clock.
using Clock = std::function<TimePoint()>;
TimePoint systemNow();

// "2026-03-05T14:07:09.042Z": the form every stored time uses.
std::string isoUtc(TimePoint t);

// Reads the stored form back (the milliseconds may be missing); nothing for
// any other text.
std::optional<TimePoint> parseIsoUtc(std::string_view text);

// "2026-03-05": the UTC date used in file names.
std::string utcDate(TimePoint t);

}  // namespace geno
