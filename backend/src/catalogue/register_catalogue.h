// The catalogue area's registration: the callable that counts interactions
// (interaction_tracking.h) and the trigger that gives every new user a library
// (user_library.h).
#pragma once

#include "core/status.h"
#include "http/feature_context.h"

namespace lyravine::catalogue {

// Adds the catalogue's callables and triggers to `context`; already-exists when another area
// took one of its names.
Status RegisterCatalogue(http::FeatureContext& context);

}  // namespace lyravine::catalogue
