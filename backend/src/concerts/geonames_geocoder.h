// The offline geocoder: the GeoNames cities that Debian's libgeonames carries (about 24,000
// places of 15,000 people or more) under their English and German names, resolved by the rule
// of gazetteer.h.
#pragma once

#include "concerts/city_geocoder.h"

namespace lyravine::concerts {

class GeonamesGeocoder : public CityGeocoder {
 public:
  // The first lookup of the process reads the cities into memory (a few tenths of a second);
  // every later one answers from there, from any thread. libgeonames keeps global state
  // without locks, so it is touched only by that one read. unavailable when the city data
  // cannot be read.
  Result<std::optional<CityPlace>> Resolve(std::string_view city,
                                           std::string_view country) const override;
};

}  // namespace lyravine::concerts
