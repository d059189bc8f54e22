#include "concerts/geohash.h"

#include <algorithm>
#include <string_view>

namespace lyravine::concerts {
namespace {

constexpr std::string_view kBase32 = "0123456789bcdefghjkmnpqrstuvwxyz";
constexpr int kBitsPerCharacter = 5;

// Halves [low, high] towards `value` and answers the bit that names the chosen half. A value on
// the middle goes to the lower half, as the client's encoder does, so both agree on every cell.
int Bisect(double value, double& low, double& high) {
  const double middle = (low + high) / 2;
  if (value > middle) {
    low = middle;
    return 1;
  }
  high = middle;
  return 0;
}

}  // namespace

std::string EncodeGeohash(double latitude, double longitude, std::size_t length) {
  latitude = std::clamp(latitude, -90.0, 90.0);
  longitude = std::clamp(longitude, -180.0, 180.0);
  double latitude_low = -90;
  double latitude_high = 90;
  double longitude_low = -180;
  double longitude_high = 180;
  bool longitude_bit = true;  // bits alternate, longitude first
  std::string hash;
  hash.reserve(length);
  while (hash.size() < length) {
    int index = 0;
    for (int bit = 0; bit < kBitsPerCharacter; ++bit) {
      const int chosen = longitude_bit ? Bisect(longitude, longitude_low, longitude_high)
                                       : Bisect(latitude, latitude_low, latitude_high);
      index = index * 2 + chosen;
      longitude_bit = !longitude_bit;
    }
    hash.push_back(kBase32[index]);
  }
  return hash;
}

}  // namespace lyravine::concerts
