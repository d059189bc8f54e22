#include "concerts/geonames_geocoder.h"

#include <geonames.h>

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "concerts/gazetteer.h"
#include "concerts/mo_catalog.h"

namespace lyravine::concerts {
namespace {

// The record's layout in libgeonames 0.3: (GeoNames id, name, admin code, state, country code,
// country, time zone, population, latitude, longitude). Its members are read directly rather
// than through the library's getters, which translate names into the process's locale: the
// service matches the same names whatever its environment.
constexpr const char* kCityRecordType = "(sssssssudd)";
constexpr gsize kIdMember = 0;
constexpr gsize kNameMember = 1;
constexpr gsize kCountryCodeMember = 4;
constexpr gsize kCountryMember = 5;

// Besides the English names, the languages whose names an artist may type: the client speaks
// English and German. libgeonames-common keeps them as translations keyed by GeoNames id.
constexpr std::array<std::string_view, 1> kOtherLanguages = {"de"};
constexpr std::string_view kLocaleDirectory = "/usr/share/locale/";
constexpr std::string_view kCatalogName = "/LC_MESSAGES/geonames.mo";

std::string Member(GeonamesCity* city, gsize index) {
  const gchar* text = nullptr;
  g_variant_get_child(city, index, "&s", &text);
  return text == nullptr ? std::string() : text;
}

// The names by GeoNames id of each language there is a catalogue of.
Result<std::vector<std::map<std::string, std::string>>> OtherNames() {
  std::vector<std::map<std::string, std::string>> languages;
  for (std::string_view language : kOtherLanguages) {
    const std::string path =
        std::string(kLocaleDirectory) + std::string(language) + std::string(kCatalogName);
    Result<std::map<std::string, std::string>> names = ReadMoCatalog(path);
    if (!names.ok() && names.status().code() == Code::kNotFound) continue;
    if (!names.ok()) return Status(Code::kUnavailable, names.status().message());
    languages.push_back(std::move(names).value());
  }
  return languages;
}

Result<Gazetteer> ReadGeonames() {
  LV_ASSIGN_OR_RETURN(auto other_names, OtherNames());
  std::vector<GazetteerCity> cities;
  const gint count = geonames_get_n_cities();
  for (gint index = 0; index < count; ++index) {
    GeonamesCity* record = geonames_get_city(index);
    if (record == nullptr) continue;
    if (g_variant_is_of_type(record, G_VARIANT_TYPE(kCityRecordType))) {
      GazetteerCity city{.name = Member(record, kNameMember),
                         .country = Member(record, kCountryMember),
                         .country_code = Member(record, kCountryCodeMember),
                         .latitude = geonames_city_get_latitude(record),
                         .longitude = geonames_city_get_longitude(record),
                         .population = geonames_city_get_population(record)};
      const std::string id = Member(record, kIdMember);
      for (const auto& names : other_names) {
        const auto name = names.find(id);
        if (name != names.end() && name->second != city.name) {
          city.other_names.push_back(name->second);
        }
      }
      cities.push_back(std::move(city));
    }
    geonames_city_free(record);
  }
  if (cities.empty()) {
    return Status(Code::kUnavailable, "libgeonames has no city data (libgeonames-common)");
  }
  return Gazetteer(std::move(cities));
}

const Result<Gazetteer>& SharedGazetteer() {
  static std::once_flag read;
  static std::unique_ptr<Result<Gazetteer>> gazetteer;
  std::call_once(read, [] { gazetteer = std::make_unique<Result<Gazetteer>>(ReadGeonames()); });
  return *gazetteer;
}

}  // namespace

Result<std::optional<CityPlace>> GeonamesGeocoder::Resolve(std::string_view city,
                                                           std::string_view country) const {
  const Result<Gazetteer>& gazetteer = SharedGazetteer();
  if (!gazetteer.ok()) return gazetteer.status();
  return gazetteer->Resolve(city, country);
}

}  // namespace lyravine::concerts
