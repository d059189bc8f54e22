/*
 * Turns microsecond timestamps into UTC calendar dates through std::chrono's civil calendar. Each
 * function first splits the time into whole days with floor division, so times before the epoch
 * land on the right day with a non-negative time of day.
 */
#include "payments/calendar.h"

#include <chrono>
#include <cstdio>

namespace lyravine::payments {
namespace {

constexpr int64_t kMicrosPerDay = int64_t{86400} * 1000000;
constexpr int kMonthsPerYear = 12;

// C++ division truncates toward zero, so one is subtracted when there is a remainder and the signs
// differ: FloorDiv(-1, 86,400,000,000) is 0 - 1 = -1, and 1 µs before the epoch falls on 31
// December 1969.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

std::chrono::year_month_day DayOf(Timestamp time) {
  return std::chrono::year_month_day(
      std::chrono::sys_days(std::chrono::days(FloorDiv(time.micros, kMicrosPerDay))));
}

}  // namespace

CivilDate DateOf(Timestamp time) {
  const std::chrono::year_month_day day = DayOf(time);
  return {static_cast<int>(day.year()), static_cast<int>(static_cast<unsigned>(day.month())),
          static_cast<int>(static_cast<unsigned>(day.day()))};
}

Timestamp AddMonths(Timestamp start, int months) {
  const int64_t days = FloorDiv(start.micros, kMicrosPerDay);
  const int64_t time_of_day = start.micros - days * kMicrosPerDay;
  const CivilDate date = DateOf(start);
  // Months counted from year 0: January 2026 plus one month is 2026 × 12 + 0 + 1 = 24313, which is
  // year 24313 / 12 = 2026, month 24313 % 12 + 1 = 2.
  const int month_index = date.year * kMonthsPerYear + (date.month - 1) + months;
  const std::chrono::year year(month_index / kMonthsPerYear);
  const std::chrono::month month(static_cast<unsigned>(month_index % kMonthsPerYear + 1));
  const std::chrono::year_month_day_last last(year, std::chrono::month_day_last(month));
  // Clamps to the target month's length: day 31 moved into February 2026 becomes 28.
  const unsigned day = std::min(static_cast<unsigned>(date.day), static_cast<unsigned>(last.day()));
  const std::chrono::sys_days target(
      std::chrono::year_month_day(year, month, std::chrono::day(day)));
  return Timestamp{target.time_since_epoch().count() * kMicrosPerDay + time_of_day};
}

std::string FormatTime(Timestamp time) {
  const CivilDate date = DateOf(time);
  // Minutes since midnight: 10:30 is 630, printed as 630 / 60 = 10 and 630 % 60 = 30.
  const int64_t minutes = (time.micros - FloorDiv(time.micros, kMicrosPerDay) * kMicrosPerDay) /
                          (int64_t{60} * 1000000);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d UTC", date.year, date.month, date.day,
                static_cast<int>(minutes / 60), static_cast<int>(minutes % 60));
  return text;
}

std::string Rfc3339(Timestamp time) {
  const CivilDate date = DateOf(time);
  const int64_t of_day = time.micros - FloorDiv(time.micros, kMicrosPerDay) * kMicrosPerDay;
  const int64_t seconds = of_day / 1000000;
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%06dZ", date.year, date.month,
                date.day, static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                static_cast<int>(seconds % 60), static_cast<int>(of_day % 1000000));
  return text;
}

}  // namespace lyravine::payments
