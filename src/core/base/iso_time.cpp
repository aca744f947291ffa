#include "core/base/iso_time.h"

#include <cstdio>

namespace geno {

TimePoint systemNow() { return std::chrono::system_clock::now(); }

namespace {

struct UtcParts {
  std::chrono::year_month_day date;
  std::chrono::hh_mm_ss<std::chrono::milliseconds> time;
};

UtcParts split(TimePoint t) {
  using namespace std::chrono;
  const auto ms = floor<milliseconds>(t);
  const auto day = floor<days>(ms);
  return {year_month_day{day}, hh_mm_ss<milliseconds>{ms - day}};
}

}  // namespace

std::string isoUtc(TimePoint t) {
  const auto [date, time] = split(t);
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
  return buffer;
}

std::string utcDate(TimePoint t) { return isoUtc(t).substr(0, 10); }

}  // namespace geno
