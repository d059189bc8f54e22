// The charts area's registration: a check every minute that publishes the charts of the week
// that has just begun (chart_job.h) kSettleMinutes after Berlin's Monday midnight, and within
// a minute of start when the service starts with latestWeek behind. A failed run is logged and
// tried again at the next check.
#pragma once

#include "core/status.h"
#include "functions/function_context.h"
#include "http/feature_context.h"

namespace lyravine::charts {

// One check, with the context's clock: publishes the due week when the index is behind, then
// refreshes the playlist scores (catalogue/playlist_score.h) in their own commits. Logs what
// it published.
Status RunChartCheck(functions::FunctionContext& context);

Status RegisterCharts(http::FeatureContext& context);

}  // namespace lyravine::charts
