// Finds the position of a city named by an artist, so that a hosted geocoder could replace the
// offline gazetteer without touching the concert trigger or the lookup callable.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/status.h"

namespace lyravine::concerts {

struct CityPlace {
  std::string city;          // the geocoder's name of the city
  std::string country_code;  // ISO 3166-1 alpha-2
  double latitude = 0;       // degrees
  double longitude = 0;      // degrees
};

class CityGeocoder {
 public:
  virtual ~CityGeocoder() = default;

  // The city `city` names, in `country` (a country name or ISO code; empty for anywhere), or
  // nullopt when no city fits; an error (unavailable) only when the geocoder cannot answer.
  // Safe to call from several threads at once.
  virtual Result<std::optional<CityPlace>> Resolve(std::string_view city,
                                                   std::string_view country) const = 0;
};

}  // namespace lyravine::concerts
