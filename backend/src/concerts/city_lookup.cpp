/*
 * Implements the lookUpCityV1 callable. It requires a signed-in caller, checks the payload's city
 * and optional country, asks the geocoder, and turns its answer into the reply map.
 * RegisterCityLookup moves the shared geocoder into the registered lambda, which keeps it alive
 * for as long as the lambda exists.
 */
#include "concerts/city_lookup.h"

#include <optional>
#include <string>
#include <utility>

namespace lyravine::concerts {
namespace {

// The text member `name` of `data`, at most `max_bytes` long; "" when absent and optional.
Result<std::string> TextMember(const Map& data, const std::string& name, std::size_t max_bytes,
                               bool required) {
  // An explicit null counts as absent, so a null country becomes empty, which the geocoder reads
  // as anywhere.
  const auto found = data.find(name);
  if (found == data.end() || found->second.is_null()) {
    if (required) return InvalidArgument(name + ": required");
    return std::string();
  }
  if (!found->second.is_string()) return InvalidArgument(name + ": must be a text");
  // The limit is in bytes, so a city at the limit may hold fewer characters in UTF-8.
  if (found->second.string().size() > max_bytes) {
    return InvalidArgument(name + ": longer than " + std::to_string(max_bytes) + " bytes");
  }
  return found->second.string();
}

}  // namespace

Result<Value> LookUpCity(const auth::Caller& caller, const Value& data,
                         const CityGeocoder& geocoder) {
  if (!caller.signed_in()) {
    return Status(Code::kUnauthenticated, "lookUpCityV1 needs a signed-in caller");
  }
  if (!data.is_map()) return InvalidArgument("data: must be an object {city, country}");
  LV_ASSIGN_OR_RETURN(std::string city, TextMember(data.map(), "city", kMaxCityBytes, true));
  LV_ASSIGN_OR_RETURN(std::string country,
                      TextMember(data.map(), "country", kMaxCountryBytes, false));
  // A geocoder error such as unavailable goes back to the caller as it is; only a nullopt answer
  // means not found.
  LV_ASSIGN_OR_RETURN(const std::optional<CityPlace> place, geocoder.Resolve(city, country));
  if (!place) return Value(Map{{"found", false}});
  return Value(Map{{"found", true},
                   {"city", place->city},
                   {"countryCode", place->country_code},
                   {"latitude", place->latitude},
                   {"longitude", place->longitude}});
}

Status RegisterCityLookup(functions::CallableRegistry& callables,
                          std::shared_ptr<const CityGeocoder> geocoder) {
  return callables.Register(
      "lookUpCityV1",
      [geocoder = std::move(geocoder)](const auth::Caller& caller, const Value& data,
                                       const functions::CallContext&, functions::FunctionContext&) {
        return LookUpCity(caller, data, *geocoder);
      });
}

}  // namespace lyravine::concerts
