/*
 * Tests AddMonths from a start on 31 January, where clamping to the month's end shows, and the two
 * text forms of a time.
 */
#include "payments/calendar.h"

#include <gtest/gtest.h>

namespace lyravine::payments {
namespace {

// 2026-01-31 10:30:00 UTC.
constexpr Timestamp kJanuary31{1769855400LL * 1000000};

TEST(CalendarTest, RenewalsKeepTheDayOfMonthAndClampToTheMonthsEnd) {
  struct Case {
    int months;
    const char* expected;
  };
  // Each count is applied to the same start, so 2 months gives 31 March rather than a clamped 28;
  // 25 months reaches February 2028, a leap year, hence the 29th.
  const Case cases[] = {
      {0, "2026-01-31 10:30 UTC"},  {1, "2026-02-28 10:30 UTC"},  {2, "2026-03-31 10:30 UTC"},
      {3, "2026-04-30 10:30 UTC"},  {11, "2026-12-31 10:30 UTC"}, {12, "2027-01-31 10:30 UTC"},
      {25, "2028-02-29 10:30 UTC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.months);
    EXPECT_EQ(FormatTime(AddMonths(kJanuary31, c.months)), c.expected);
  }
}

TEST(CalendarTest, WritesMachineReadTimes) {
  // Five microseconds show in the six-digit fraction while the date and time stay those of the
  // start.
  EXPECT_EQ(Rfc3339(Timestamp{kJanuary31.micros + 5}), "2026-01-31T10:30:00.000005Z");
  const CivilDate date = DateOf(kJanuary31);
  EXPECT_EQ(date.year, 2026);
  EXPECT_EQ(date.month, 1);
  EXPECT_EQ(date.day, 31);
}

}  // namespace
}  // namespace lyravine::payments
