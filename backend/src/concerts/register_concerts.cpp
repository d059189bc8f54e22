#include "concerts/register_concerts.h"

#include <memory>

#include "concerts/city_lookup.h"
#include "concerts/concert_sync.h"
#include "concerts/geonames_geocoder.h"

namespace lyravine::concerts {

Status RegisterConcerts(http::FeatureContext& context) {
  // The gazetteer is read at the first lookup, so that a start of the service does not wait.
  auto geocoder = std::make_shared<const GeonamesGeocoder>();
  LV_RETURN_IF_ERROR(AddConcertTriggers(context.triggers, geocoder));
  return RegisterCityLookup(context.callables, geocoder);
}

}  // namespace lyravine::concerts
