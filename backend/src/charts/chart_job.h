// The weekly chart job: the charts of week W are computed from the song records of week W−1
// (`chartWeeks/{W−1}/songs`, written by catalogue/interaction_tracking.h; the records of W−2
// give TRENDING's previous scores) and stored under W, since the client reads the current
// week's charts. See chart_formulas.h for the rankings.
//
// One run writes in a single commit: the chart documents `charts/weekly/{W}/{type}` and
// `artistCharts/weekly/{W}/{GENRE_...}`, the index `charts/weekly/meta/info` {latestWeek},
// conditioned on the index's version as read, and, when W is not older than the index's
// latestWeek, `isHottestArtist: true` on the week's best artist with an artist's user record
// and false on every other user who has it. So a week is published whole or not at all, there
// is never more than one featured artist, and of two runs at once the second gives up (aborted)
// instead of publishing twice. The charts take at most 450 of the commit's 500 writes (see
// chart_formulas.h for which come first). An older week gets its charts but leaves latestWeek and
// the featured artist alone; a week whose W−1 counted nothing publishes nothing; running a week
// again writes the same documents.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/status.h"
#include "core/value.h"
#include "docs/database.h"

namespace lyravine::charts {

// How long after a Berlin week starts its charts are due, so that the interactions counted in
// the last seconds of the week before have landed.
inline constexpr int64_t kSettleMinutes = 5;

struct ChartRun {
  std::string week;
  bool published = false;       // false: nothing was written
  std::string latest_week;      // the index's latestWeek after the run, empty when there is none
  std::size_t charts = 0;       // chart documents written
  std::string featured_artist;  // the user marked isHottestArtist, when the run marked one
};

// The reading and computing half of a run: its commit, not yet made (no writes when the week
// publishes nothing).
struct PreparedCharts {
  ChartRun run;
  std::vector<docs::Write> writes;
};

// Reads and computes the run of `week`; invalid-argument for a malformed week key.
Result<PreparedCharts> PrepareWeeklyCharts(docs::Database& database, const std::string& week);

// Commits a prepared run; aborted when another run changed the index since it was read.
Result<ChartRun> PublishWeeklyCharts(docs::Database& database, PreparedCharts prepared);

// Computes and publishes the charts of `week`: PrepareWeeklyCharts, then PublishWeeklyCharts.
// invalid-argument for a malformed week key; aborted when another run changed the index
// meanwhile; not-found when a marked user's record went away meanwhile (the next run reads
// them again).
Result<ChartRun> ComputeWeeklyCharts(docs::Database& database, const std::string& week);

// The week whose charts are due at `now`: Berlin's week kSettleMinutes before `now`.
std::string DueChartWeek(Timestamp now);

// The scheduled check: computes DueChartWeek(now) when the index's latestWeek is missing or
// older; otherwise does nothing (published false).
Result<ChartRun> RunDueCharts(docs::Database& database, Timestamp now);

}  // namespace lyravine::charts
