/*
 * Checks the chart access rules case by case against seeded data: each case gives a caller id, an
 * operation on a path, the expected verdict and, optionally, a note. RuleCaseRunner runs every
 * case of ExpectAll over the seed it was built with. The first test covers published charts, which
 * anyone reads and no client writes. The second covers the interaction tracker's records, which
 * every client operation is refused.
 */
#include <gtest/gtest.h>

#include "rules/catalogue_rule_cases.h"

namespace lyravine::rules {
namespace {

using namespace ::lyravine::rules::testing;  // NOLINT(google-build-using-namespace)

// "charts/weekly/meta/info" matches the pattern charts/weekly/{week}/{chartId} with week "meta"
// and chartId "info", so the index document is read and refused like any chart.
TEST(ChartRulesTest, ChartsAreReadByEveryoneAndWrittenByNone) {
  RuleCaseRunner runner(kCatalogueSeed);
  runner.ExpectAll({
      // Charts: read by everyone, written by nobody but the backend.
      {"", Get("charts/weekly/meta/info"), kAllowed},
      {"", List("charts/weekly/2026-W51"), kAllowed},
      {"", Get("artistCharts/weekly/2026-W51/GENRE_POP"), kAllowed},
      {"ava", Create("charts/weekly/2026-W51/DE", R"({"ranking": []})"), kDenied},
      {"ava", Change("charts/weekly/meta/info", R"({"latestWeek": "2027-W01"})"), kDenied},
      {"ava", Create("artistCharts/weekly/2026-W51/GENRE_ROCK", "{}"), kDenied},
  });
}

// The rules for these paths grant no access at all, so even the caller whose id sits in the path
// is refused; the fourth field only notes the case.
TEST(ChartRulesTest, KeepsTrackingRecordsForTheService) {
  RuleCaseRunner runner(kServiceRecordsSeed);
  runner.ExpectAll({
      {"ava", Get("interactionMarks/ava/songs/s1"), kDenied, "even the user it marks"},
      {"ava", List("interactionMarks/ava/songs"), kDenied},
      {"ava", Create("interactionMarks/ava/songs/s2", "{}"), kDenied},
      {"ava", Change("interactionMarks/ava/songs/s1", R"({"saveWeek": ""})"), kDenied},
      {"ava", Remove("interactionMarks/ava/songs/s1"), kDenied},
      {"", Get("chartWeeks/2026-W51/songs/s1"), kDenied},
      {"ava", Get("chartWeeks/2026-W51/songs/s1"), kDenied, "even the song's artist"},
      {"ava", List("chartWeeks/2026-W51/songs"), kDenied},
      {"ava", Change("chartWeeks/2026-W51/songs/s1", R"({"weeklyScore": 99})"), kDenied},
      {"ava", Create("chartWeeks/2026-W51/songs/s2", "{}"), kDenied},
      {"ava", Remove("chartWeeks/2026-W51/songs/s1"), kDenied},
  });
}

}  // namespace
}  // namespace lyravine::rules
