// The notifications area: the notices the service sends on its own.
#pragma once

#include "core/status.h"
#include "http/feature_context.h"

namespace lyravine::notifications {

Status RegisterNotifications(http::FeatureContext& context);

}  // namespace lyravine::notifications
