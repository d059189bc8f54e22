// The demo's weekly charts: weekly records for the three weeks before the seed's current week
// over every released song in the store, run through the chart job (chart_job.h), so that the
// current and the previous week have charts with new, rising and falling songs and a featured
// artist.
#pragma once

#include "core/clock.h"
#include "core/status.h"
#include "docs/database.h"

namespace lyravine::charts {

// Writes the records and publishes the charts of the previous and the current week of `clock`,
// with service rights; failed-precondition when the store has no released song.
Status SeedDemoCharts(docs::Database& database, Clock& clock);

}  // namespace lyravine::charts
