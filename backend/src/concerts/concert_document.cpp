/*
 * Builds a concert's fields from a copy of the tour date. The service fields are cleared, the
 * artist's genre and display name are copied in, and the venue city is geocoded into a position
 * and a geohash.
 */
#include "concerts/concert_document.h"

#include <array>
#include <string>

#include "concerts/geohash.h"

namespace lyravine::concerts {
namespace {

// These are cleared from the copy first, so a value a client put in the tour date never reaches
// the concert.
constexpr std::array<std::string_view, 5> kServiceFields = {"geohash", "latitude", "longitude",
                                                            "genre", "artistName"};

// The non-empty text of `fields[name]`, or nullptr.
const std::string* TextField(const Map* fields, std::string_view name) {
  if (fields == nullptr) return nullptr;
  const auto found = fields->find(name);
  if (found == fields->end() || !found->second.is_string() || found->second.string().empty()) {
    return nullptr;
  }
  return &found->second.string();
}

}  // namespace

Result<Map> ConcertFields(const Map& tour, const Map* artist, const CityGeocoder& geocoder) {
  Map concert = tour;
  for (std::string_view field : kServiceFields) {
    if (const auto found = concert.find(field); found != concert.end()) concert.erase(found);
  }
  if (const std::string* genre = TextField(artist, "genre")) concert["genre"] = *genre;
  const std::string* artist_name = TextField(artist, "artistName");
  // Falls back to the record's `name` when `artistName` is absent, not text or empty.
  if (artist_name == nullptr) artist_name = TextField(artist, "name");
  if (artist_name != nullptr) concert["artistName"] = *artist_name;

  const std::string* city = TextField(&tour, "city");
  const std::string* country = TextField(&tour, "country");
  // Without a city the geocoder is not asked, and the concert has no position.
  if (city == nullptr) return concert;
  LV_ASSIGN_OR_RETURN(const std::optional<CityPlace> place,
                      geocoder.Resolve(*city, country == nullptr ? std::string_view() : *country));
  if (!place) return concert;
  concert["geohash"] = EncodeGeohash(place->latitude, place->longitude, kConcertGeohashLength);
  concert["latitude"] = place->latitude;
  concert["longitude"] = place->longitude;
  return concert;
}

}  // namespace lyravine::concerts
