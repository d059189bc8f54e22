/*
 * Checks the Berlin offset, week key and day key against a shared table of UTC instants, after
 * pinning the helper that turns the table's text into microseconds.
 */
#include "catalogue/berlin_calendar.h"

#include <gtest/gtest.h>

#include <charconv>
#include <chrono>
#include <string>
#include <string_view>

#include "shared_cases.h"

namespace lyravine::catalogue {
namespace {

int64_t FieldAt(std::string_view text, std::size_t at, std::size_t length) {
  int64_t value = 0;
  // from_chars leaves value unchanged on failure, so an unparsable field reads as 0.
  std::from_chars(text.data() + at, text.data() + at + length, value);
  return value;
}

// "2026-03-29T00:59:59Z" as microseconds since the epoch.
Timestamp InstantOf(std::string_view utc) {
  using std::chrono::day;
  using std::chrono::month;
  using std::chrono::year;
  // Fixed positions of "YYYY-MM-DDTHH:MM:SSZ": year at 0, month at 5, day at 8, then hour, minute
  // and second at 11, 14 and 17.
  const std::chrono::sys_days date{year{static_cast<int>(FieldAt(utc, 0, 4))} /
                                   month{static_cast<unsigned>(FieldAt(utc, 5, 2))} /
                                   day{static_cast<unsigned>(FieldAt(utc, 8, 2))}};
  // Days since the epoch times 86400, plus the time of day, all in UTC with no offset applied.
  const int64_t seconds = int64_t{date.time_since_epoch().count()} * 86400 +
                          FieldAt(utc, 11, 2) * 3600 + FieldAt(utc, 14, 2) * 60 +
                          FieldAt(utc, 17, 2);
  return Timestamp{seconds * 1000000};
}

TEST(BerlinCalendarTest, OffsetWeekAndDayAcrossSummerTimeAndYearEnds) {
  const nlohmann::json cases = testing::SharedCases("berlin-weeks.json");
  // Keeps a missing or empty table from passing with no cases checked.
  ASSERT_FALSE(cases.empty());
  for (const nlohmann::json& c : cases) {
    const std::string utc = c["utc"];
    SCOPED_TRACE(utc + " " + c["note"].get<std::string>());
    const Timestamp instant = InstantOf(utc);
    EXPECT_EQ(BerlinUtcOffsetSeconds(instant), c["offsetSeconds"].get<int64_t>());
    EXPECT_EQ(BerlinWeekKey(instant), c["week"].get<std::string>());
    EXPECT_EQ(BerlinDayKey(instant), c["day"].get<std::string>());
  }
}

// The table's instants are written as text; this pins the conversion to known epoch values.
TEST(BerlinCalendarTest, ReadsTheTablesInstants) {
  EXPECT_EQ(InstantOf("2026-03-29T00:59:59Z").micros, 1774745999000000);
  EXPECT_EQ(InstantOf("2021-01-01T12:00:00Z").micros, 1609502400000000);
}

}  // namespace
}  // namespace lyravine::catalogue
