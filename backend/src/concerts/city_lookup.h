// `lookUpCityV1`: tells the tour-date form whether the city an artist typed can be placed on
// the map, and where, before the tour date is saved.
//
// Payload {city, country} (texts; country optional). Answer {found: false}, or {found: true,
// city, countryCode, latitude, longitude} with the gazetteer's name of the city.
#pragma once

#include <memory>

#include "concerts/city_geocoder.h"
#include "core/status.h"
#include "functions/callable_registry.h"

namespace lyravine::concerts {

// Longest city and country texts looked up; a longer one is invalid-argument. No gazetteer
// name comes near these, so nothing that could be found is refused.
inline constexpr std::size_t kMaxCityBytes = 200;
inline constexpr std::size_t kMaxCountryBytes = 100;

// Answers one call: unauthenticated for a signed-out caller, invalid-argument (naming the
// member) for a payload of another shape.
Result<Value> LookUpCity(const auth::Caller& caller, const Value& data,
                         const CityGeocoder& geocoder);

Status RegisterCityLookup(functions::CallableRegistry& callables,
                          std::shared_ptr<const CityGeocoder> geocoder);

}  // namespace lyravine::concerts
