/*
 * Checks that week keys are accepted only when well shaped and present in their ISO year, and that
 * stepping back crosses into 52- and 53-week years correctly.
 */
#include "charts/chart_week.h"

#include <gtest/gtest.h>

namespace lyravine::charts {
namespace {

TEST(ChartWeekTest, AcceptsOnlyWeeksTheirYearHas) {
  for (const char* week : {"2026-W01", "2026-W51", "2026-W53", "2020-W53", "2027-W52"}) {
    EXPECT_TRUE(CheckWeekKey(week).ok()) << week;
  }
  // 2027 and 2025 have 52 ISO weeks; the rest are not shaped like a week key.
  for (const char* week : {"2027-W53", "2025-W53", "2026-W54", "2026-W00", "2026-W5", "2026W51",
                           "2026-w51", " 2026-W51", "2026-W51 ", "abcd-W10", "+026-W51", "2026-W5a",
                           "1969-W10", "not-a-week", ""}) {
    const Status checked = CheckWeekKey(week);
    EXPECT_EQ(checked.code(), Code::kInvalidArgument) << week;
    // The error must quote the rejected input exactly, including its stray spaces.
    EXPECT_NE(checked.message().find(std::string("\"") + week + "\""), std::string::npos);
  }
}

TEST(ChartWeekTest, TheWeekBeforeCrossesIntoLongAndShortYears) {
  struct Case {
    const char* week;
    const char* before;
  };
  // 2026 and 2020 have 53 weeks and 2025 has 52, so each year change lands on a different last
  // week.
  for (const Case& c : {Case{"2026-W10", "2026-W09"}, Case{"2027-W01", "2026-W53"},
                        Case{"2026-W01", "2025-W52"}, Case{"2021-W01", "2020-W53"}}) {
    EXPECT_EQ(PreviousWeekKey(c.week).value(), c.before) << c.week;
  }
  EXPECT_EQ(PreviousWeekKey("1970-W01").status().code(), Code::kInvalidArgument);
  // A malformed key fails in Parse before any stepping happens.
  EXPECT_EQ(PreviousWeekKey("2026-W60").status().code(), Code::kInvalidArgument);
}

}  // namespace
}  // namespace lyravine::charts
