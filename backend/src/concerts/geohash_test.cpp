#include "concerts/geohash.h"

#include <gtest/gtest.h>

namespace lyravine::concerts {
namespace {

struct ReferencePoint {
  double latitude;
  double longitude;
  std::string geohash;
};

// Published reference points, and cities checked against the client's encoder (ngeohash), so
// that the service's cells and the search's cells agree; the last two lie on cell edges.
TEST(GeohashTest, MatchesReferencePoints) {
  const ReferencePoint points[] = {
      {57.64911, 10.40744, "u4pruydqqvj"},
      {42.6, -5.6, "ezs42"},
      {-25.382708, -49.265506, "6gkzwgjzn820"},
      {37.8324, 112.5584, "ww8p1r4t8"},
      {52.5244, 13.4105, "u33dc1v0z3cd"},
      {40.7143, -74.006, "dr5regy3zpwg"},
      {-33.8688, 151.2093, "r3gx2f77bn44"},
      {0, 0, "7zzzzzzzzzzz"},
      {90, 180, "zzzzzz"},
  };
  for (const ReferencePoint& point : points) {
    EXPECT_EQ(EncodeGeohash(point.latitude, point.longitude, point.geohash.size()), point.geohash)
        << point.latitude << ", " << point.longitude;
  }
}

TEST(GeohashTest, ConcertHashesExtendTheSearchPrefixes) {
  const std::string full = EncodeGeohash(52.5244, 13.4105, kConcertGeohashLength);
  ASSERT_EQ(full.size(), 12U);
  for (std::size_t length = 1; length < full.size(); ++length) {
    EXPECT_EQ(EncodeGeohash(52.5244, 13.4105, length), full.substr(0, length));
  }
}

}  // namespace
}  // namespace lyravine::concerts
