/*
 * Validates ISO week keys such as 2026-W51 and steps one week back. Parse checks the shape first,
 * then the year range, then that the year really has the week. CheckWeekKey reports only Parse's
 * status, and PreviousWeekKey reuses Parse before moving the key back and formatting it again.
 */
#include "charts/chart_week.h"

#include <charconv>
#include <chrono>
#include <cstdio>

namespace lyravine::charts {
namespace {

constexpr int kFirstYear = 1970;
constexpr int kLastYear = 9999;

struct WeekKey {
  int year = 0;
  int week = 0;
};

// Every character is checked first because from_chars accepts a leading minus and stops quietly at
// a non-digit, so "5a" would otherwise read as 5.
bool ParseNumber(std::string_view digits, int& out) {
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
  }
  return std::from_chars(digits.data(), digits.data() + digits.size(), out).ec == std::errc{};
}

// 53 when 1 January is a Thursday, or a Wednesday in a leap year; 52 otherwise.
int WeeksIn(int year) {
  // For example, 2026 begins on a Thursday and has 53 weeks; 2027 begins on a Friday and has 52.
  const std::chrono::year y{year};
  const std::chrono::weekday first{std::chrono::sys_days{y / std::chrono::January / 1}};
  const bool long_year =
      first == std::chrono::Thursday || (y.is_leap() && first == std::chrono::Wednesday);
  return long_year ? 53 : 52;
}

Result<WeekKey> Parse(std::string_view text) {
  WeekKey key;
  const bool shaped = text.size() == 8 && text.substr(4, 2) == "-W" &&
                      ParseNumber(text.substr(0, 4), key.year) &&
                      ParseNumber(text.substr(6, 2), key.week);
  // The || chain reaches WeeksIn only after the year passed both bounds, so WeeksIn only ever sees
  // years from 1970 to 9999.
  if (!shaped || key.year < kFirstYear || key.year > kLastYear || key.week < 1 ||
      key.week > WeeksIn(key.year)) {
    return InvalidArgument("\"" + std::string(text) +
                           "\" is not a week key such as 2026-W51 (ISO year, \"-W\", a week "
                           "that year has)");
  }
  return key;
}

}  // namespace

Status CheckWeekKey(std::string_view text) { return Parse(text).status(); }

Result<std::string> PreviousWeekKey(std::string_view week) {
  LV_ASSIGN_OR_RETURN(WeekKey key, Parse(week));
  if (key.week > 1) {
    --key.week;
  } else {
    // 1969 is below kFirstYear, so its last week could never parse as a key.
    if (key.year == kFirstYear) return InvalidArgument("no week before " + std::string(week));
    --key.year;
    // Crossing a year takes that year's own week count, e.g. 2026-W01 → 2025-W52.
    key.week = WeeksIn(key.year);
  }
  // Both fields are range-checked, so the text is always eight characters plus the terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%04d-W%02d", key.year, key.week);
  return std::string(text);
}

}  // namespace lyravine::charts
