#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace geno {

using TimePoint = std::chrono::system_clock::time_point;

// Where "now" comes from; tests inject a fixed clock.
using Clock = std::function<TimePoint()>;
TimePoint systemNow();

// "2026-03-05T14:07:09.042Z": the form every stored time uses.
std::string isoUtc(TimePoint t);

// "2026-03-05": the UTC date used in file names.
std::string utcDate(TimePoint t);

}  // namespace geno
