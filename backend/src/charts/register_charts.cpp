/*
 * Registers a job named weeklyCharts that calls RunChartCheck every kCheckInterval. Each check
 * asks RunDueCharts whether a week is due at the clock's current time. Only after a publication
 * does it log the chart count and refresh the playlist scores, using that same timestamp.
 */
#include "charts/register_charts.h"

#include <chrono>
#include <string>

#include "catalogue/playlist_score.h"
#include "charts/chart_job.h"
#include "http/log.h"

namespace lyravine::charts {
namespace {

// Charts are due minutes after the week starts; checking every minute is soon enough.
constexpr std::chrono::minutes kCheckInterval{1};

}  // namespace

Status RunChartCheck(functions::FunctionContext& context) {
  const Timestamp now = context.clock.Now();
  LV_ASSIGN_OR_RETURN(ChartRun run, RunDueCharts(context.database, now));
  // When nothing was published, the check returns without a log line or a score refresh.
  if (!run.published) return Status::Ok();
  http::LogEvent("published " + std::to_string(run.charts) + " charts of week " + run.week +
                 (run.featured_artist.empty() ? "" : "; featured artist " + run.featured_artist));
  return catalogue::RefreshPlaylistScores(context.database, now);
}

Status RegisterCharts(http::FeatureContext& context) {
  return context.jobs.Add("weeklyCharts", kCheckInterval, RunChartCheck);
}

}  // namespace lyravine::charts
