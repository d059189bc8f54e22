// The concerts area's registration: the triggers that keep the nearby search's concert
// documents (concert_sync.h) and the city lookup of the tour-date form (city_lookup.h), both on
// the offline gazetteer (geonames_geocoder.h).
#pragma once

#include "core/status.h"
#include "http/feature_context.h"

namespace lyravine::concerts {

// Adds the area's trigger and callable to `context`; already-exists when another area took one
// of the names.
Status RegisterConcerts(http::FeatureContext& context);

}  // namespace lyravine::concerts
