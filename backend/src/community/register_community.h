// The community area's registration: the trigger that keeps each user's `genres` as the union
// of their community profiles' genres (profile_genres.h).
#pragma once

#include "core/status.h"
#include "http/feature_context.h"

namespace lyravine::community {

// Adds the area's trigger to `context`; already-exists when another area took its name.
Status RegisterCommunity(http::FeatureContext& context);

}  // namespace lyravine::community
