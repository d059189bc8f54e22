// The catalogue area's registration: the callable that counts interactions
// (interaction_tracking.h) and the triggers that give every new user a library
// (user_library.h), every new song copy its `preRelease` default (pre_release_default.h) and
// every top-level playlist its derived fields (playlist_derived_fields.h).
#pragma once

#include "core/status.h"
#include "http/feature_context.h"

namespace lyravine::catalogue {

// Adds the catalogue's callables and triggers to `context`; already-exists when another area
// took one of its names.
Status RegisterCatalogue(http::FeatureContext& context);

}  // namespace lyravine::catalogue
