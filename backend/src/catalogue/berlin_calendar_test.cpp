#include "catalogue/berlin_calendar.h"

#include <gtest/gtest.h>

namespace lyravine::catalogue {
namespace {

struct CalendarCase {
  const char* utc;  // for the reader; the instant is `micros`
  int64_t micros;
  int64_t offset_seconds;
  const char* week;
  const char* day;
};

TEST(BerlinCalendarTest, OffsetWeekAndDayAcrossSummerTimeAndYearEnds) {
  const CalendarCase cases[] = {
      // Summer time starts and ends at 01:00 UTC on the last Sunday of March and October.
      {"2026-03-29 00:59:59", 1774745999000000, 3600, "2026-W13", "2026-03-29"},
      {"2026-03-29 01:00:00", 1774746000000000, 7200, "2026-W13", "2026-03-29"},
      {"2026-10-25 00:59:59", 1792889999000000, 7200, "2026-W43", "2026-10-25"},
      {"2026-10-25 01:00:00", 1792890000000000, 3600, "2026-W43", "2026-10-25"},
      // A Sunday evening in UTC that is already Monday in Berlin, in summer and in winter.
      {"2026-05-17 22:30:00", 1779057000000000, 7200, "2026-W21", "2026-05-18"},
      {"2026-12-27 22:59:00", 1798411140000000, 3600, "2026-W52", "2026-12-27"},
      {"2026-12-27 23:30:00", 1798414200000000, 3600, "2026-W53", "2026-12-28"},
      // 2026 has 53 ISO weeks; its last days and the first days of 2027 share week 53.
      {"2026-12-31 12:00:00", 1798718400000000, 3600, "2026-W53", "2026-12-31"},
      {"2027-01-03 22:59:59", 1799017199000000, 3600, "2026-W53", "2027-01-03"},
      {"2027-01-03 23:00:00", 1799017200000000, 3600, "2027-W01", "2027-01-04"},
      {"2027-01-04 12:00:00", 1799064000000000, 3600, "2027-W01", "2027-01-04"},
      // The last days of December may open the next year's week 1.
      {"2024-12-29 23:30:00", 1735515000000000, 3600, "2025-W01", "2024-12-30"},
      {"2021-01-01 12:00:00", 1609502400000000, 3600, "2020-W53", "2021-01-01"},
  };
  for (const CalendarCase& c : cases) {
    SCOPED_TRACE(c.utc);
    const Timestamp instant{c.micros};
    EXPECT_EQ(BerlinUtcOffsetSeconds(instant), c.offset_seconds);
    EXPECT_EQ(BerlinWeekKey(instant), c.week);
    EXPECT_EQ(BerlinDayKey(instant), c.day);
  }
}

}  // namespace
}  // namespace lyravine::catalogue
