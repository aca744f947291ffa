/*
 * Converts between time points and UTC text, down to the millisecond. Formatting goes through
 * split, which separates the calendar day from the time of day, and utcDate cuts its result from
 * the full text.
 */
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
  // floor rounds towards the past, so times before 1970 keep a non-negative time of day: -1 ms
  // gives 1969-12-31 and 23:59:59.999.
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

std::optional<TimePoint> parseIsoUtc(std::string_view text) {
  using namespace std::chrono;
  int y = 0;
  unsigned mo = 0, d = 0;
  int h = 0, mi = 0, sec = 0, ms = 0;
  // sscanf needs a terminated string, which a string_view does not promise.
  const std::string copy(text.substr(0, 40));
  int used = 0;
  // %n stores the characters consumed but is not counted in the result, hence six.
  if (std::sscanf(copy.c_str(), "%4d-%2u-%2uT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &sec, &used) != 6) return std::nullopt;
  std::string_view rest = std::string_view(copy).substr(static_cast<std::size_t>(used));
  if (rest.starts_with('.')) {
    int digits = 0;
    // The count includes the dot, so 4 demands three characters after it: ".5Z" is refused.
    if (std::sscanf(copy.c_str() + used, ".%3d%n", &ms, &digits) != 1 || digits != 4) return std::nullopt;
    rest.remove_prefix(4);
  }
  if (rest != "Z") return std::nullopt;
  const year_month_day date{year{y}, month{mo}, day{d}};
  // sscanf checks no calendar; ok() refuses a 30 February.
  if (!date.ok() || h > 23 || mi > 59 || sec > 59) return std::nullopt;
  return TimePoint{sys_days{date} + hours{h} + minutes{mi} + seconds{sec} + milliseconds{ms}};
}

std::string utcDate(TimePoint t) { return isoUtc(t).substr(0, 10); }

}  // namespace geno
