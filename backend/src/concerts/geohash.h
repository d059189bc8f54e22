// Geohash of a position: the standard base-32 interleaving of longitude and latitude bits, the
// encoding the nearby search queries by prefix.
#pragma once

#include <cstddef>
#include <string>

namespace lyravine::concerts {

// The length of the geohash a concert document carries: 12 characters pin a venue to a few
// centimetres, longer than any prefix a search asks for.
inline constexpr std::size_t kConcertGeohashLength = 12;

// The geohash of `length` characters of the position (degrees; latitude -90..90, longitude
// -180..180; values beyond are clamped to the edge).
std::string EncodeGeohash(double latitude, double longitude, std::size_t length);

}  // namespace lyravine::concerts
