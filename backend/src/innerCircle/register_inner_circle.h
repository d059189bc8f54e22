// The Inner Circle area's registration: the triggers and the minute job that keep each
// artist's public hub summary (hub_summary.h).
#pragma once

#include "core/status.h"
#include "http/feature_context.h"

namespace lyravine::inner_circle {

// Adds the area's triggers and job to `context`; already-exists when another area took a name.
Status RegisterInnerCircle(http::FeatureContext& context);

}  // namespace lyravine::inner_circle
