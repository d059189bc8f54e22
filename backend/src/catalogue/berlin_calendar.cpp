/*
 * Derives Berlin's UTC offset from the fixed summer-time rule, then Berlin's local date, formatted
 * as an ISO week key or a day key; both keys shift the instant by the offset in force at that
 * instant and floor to whole days.
 */
#include "catalogue/berlin_calendar.h"

#include <chrono>
#include <cstdio>

namespace lyravine::catalogue {
namespace {

using std::chrono::days;
using std::chrono::hours;
using std::chrono::microseconds;
using std::chrono::sys_days;
using std::chrono::year;
using std::chrono::year_month_day;

constexpr int64_t kStandardOffsetSeconds = 3600;
constexpr int64_t kSummerOffsetSeconds = 7200;
// Summer time starts and ends at this hour UTC on the last Sunday of its month.
constexpr hours kSwitchHourUtc{1};

using SysMicros = std::chrono::sys_time<microseconds>;

SysMicros ToSys(Timestamp instant) { return SysMicros{microseconds{instant.micros}}; }

// The last Sunday of the month, plus one hour to reach 01:00 UTC.
SysMicros LastSundayAtSwitch(year y, std::chrono::month m) {
  const sys_days sunday{
      std::chrono::year_month_weekday_last{y, m, std::chrono::weekday_last{std::chrono::Sunday}}};
  return SysMicros{sunday} + kSwitchHourUtc;
}

// Berlin's calendar date at `instant`.
sys_days BerlinDate(Timestamp instant) {
  const SysMicros local = ToSys(instant) + std::chrono::seconds{BerlinUtcOffsetSeconds(instant)};
  return std::chrono::floor<days>(local);
}

}  // namespace

int64_t BerlinUtcOffsetSeconds(Timestamp instant) {
  const SysMicros at = ToSys(instant);
  const year y = year_month_day{std::chrono::floor<days>(at)}.year();
  // Half-open: the March switch instant already counts as summer, the October one as standard
  // time.
  const bool summer = at >= LastSundayAtSwitch(y, std::chrono::March) &&
                      at < LastSundayAtSwitch(y, std::chrono::October);
  return summer ? kSummerOffsetSeconds : kStandardOffsetSeconds;
}

std::string BerlinWeekKey(Timestamp instant) {
  const sys_days date = BerlinDate(instant);
  // An ISO week belongs to the year of its Thursday; week 1 holds the year's first Thursday.
  const unsigned weekday = std::chrono::weekday{date}.iso_encoding();  // Monday 1 .. Sunday 7
  // Back to the week's Monday, then three days on: a Sunday (7) gives date - 3, a Monday date + 3.
  const sys_days thursday = date - days{weekday - 1} + days{3};
  const year week_year = year_month_day{thursday}.year();
  const sys_days first_day{week_year / std::chrono::January / 1};
  // Whole weeks from January 1 of the week-year to the Thursday, plus one: a Thursday on January 1
  // gives week 1, on January 8 week 2.
  const int week = static_cast<int>((thursday - first_day).count() / 7) + 1;
  char key[32];
  std::snprintf(key, sizeof key, "%04d-W%02d", static_cast<int>(week_year), week);
  return key;
}

std::string BerlinDayKey(Timestamp instant) {
  const year_month_day date{BerlinDate(instant)};
  char key[32];
  std::snprintf(key, sizeof key, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return key;
}

}  // namespace lyravine::catalogue
