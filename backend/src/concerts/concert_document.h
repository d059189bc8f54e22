// The concert document `tours/{tourId}` that the nearby search reads, kept from an artist's
// tour date `users/{artist}/tours/{tourId}`: the tour date's fields, the artist's `genre` and
// `artistName`, and the venue city's `geohash`, `latitude` and `longitude`. A city the geocoder
// cannot resolve leaves the position out, so the search (which queries by geohash) never finds
// the concert while the document still mirrors the tour date.
#pragma once

#include <string_view>

#include "concerts/city_geocoder.h"
#include "core/status.h"
#include "core/value.h"

namespace lyravine::concerts {

// The fields of the concert of `tour`, given by `artist` (the artist's user record, or null).
// The five fields above are always the service's: a tour date's own values for them are not
// copied. Fails only when the geocoder cannot answer.
Result<Map> ConcertFields(const Map& tour, const Map* artist, const CityGeocoder& geocoder);

}  // namespace lyravine::concerts
