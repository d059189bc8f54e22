// The demo concerts, read with service rights straight from the seeded store: every tour date
// is a concert the nearby search can find, around each of the four demo cities.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "command_output.h"
#include "server_fixture.h"

namespace lyravine::testing {
namespace {

using nlohmann::json;

// A demo city and its coordinates in degrees; the name appears only in failure messages.
struct Centre {
  std::string name;
  double latitude;
  double longitude;
};

// Great-circle distance in kilometres by the haversine formula on a sphere of radius 6371 km: two
// points one degree of latitude apart on a meridian give a = sin²(0.5°) ≈ 7.6e-5, which comes to
// about 111.2 km.
double DistanceKm(double latitude1, double longitude1, double latitude2, double longitude2) {
  constexpr double kRadians = M_PI / 180;
  const double half_latitude = (latitude2 - latitude1) * kRadians / 2;
  const double half_longitude = (longitude2 - longitude1) * kRadians / 2;
  const double a = std::sin(half_latitude) * std::sin(half_latitude) +
                   std::cos(latitude1 * kRadians) * std::cos(latitude2 * kRadians) *
                       std::sin(half_longitude) * std::sin(half_longitude);
  return 6371 * 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

json Docs(const std::vector<std::string>& args, const TempDir& data) {
  // Runs the server binary's docs command on the data directory and parses its whole output as one
  // JSON value; a failure message names the last argument.
  std::vector<std::string> command = {"docs"};
  command.insert(command.end(), args.begin(), args.end());
  command.insert(command.end(), {"--data", data.path().string()});
  const CommandOutput output = RunForOutput(kServerBinary, command);
  EXPECT_EQ(output.exit_code, 0) << args.back();
  return json::parse(output.out);
}

json List(const std::string& collection, const TempDir& data) {
  // A query that names only a collection, so it returns every document in it.
  return Docs({"query", json{{"collection", collection}}.dump()}, data)["documents"];
}

TEST(ConcertsDemoTest, EveryTourDateIsAConcertNearOneOfTheDemoCities) {
  TempDir data;
  // Microseconds since the epoch, the unit of $timestamp values, taken just before seeding so that
  // the dates the seed writes can be compared with it.
  const int64_t seeded_at = std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
  ASSERT_EQ(
      RunForOutput(kServerBinary, {"seed", "--demo", "--data", data.path().string()}).exit_code, 0);

  std::set<std::string> tour_dates;
  // Tour dates are collected from the tours subcollection of every user flagged isArtist; a
  // missing flag counts as not an artist.
  for (const json& artist : List("users", data)) {
    if (artist["fields"].value("isArtist", false) != true) continue;
    for (const json& tour : List(artist["path"].get<std::string>() + "/tours", data)) {
      tour_dates.insert(tour["fields"]["id"].get<std::string>());
    }
  }
  const json concerts = List("tours", data);
  std::set<std::string> concert_ids;
  std::set<std::string> genres;
  // Counts per centre, in the order of centres; a concert within 160 km of two centres counts for
  // both.
  std::vector<int> near = {0, 0, 0, 0};
  double nearest = 1e9;
  double farthest = 0;
  bool running = false;
  bool next_month = false;
  const std::vector<Centre> centres = {{"Berlin", 52.5244, 13.4105},
                                       {"Hamburg", 53.5507, 9.993},
                                       {"London", 51.5085, -0.1257},
                                       {"New York", 40.7143, -74.006}};
  for (const json& concert : concerts) {
    const json& fields = concert["fields"];
    SCOPED_TRACE(fields.dump());
    concert_ids.insert(fields["id"].get<std::string>());
    // ASSERT stops this test at the first concert whose geohash is not 12 characters long.
    ASSERT_EQ(fields["geohash"].get<std::string>().size(), 12u);
    genres.insert(fields["genre"].get<std::string>());
    EXPECT_FALSE(fields["artistName"].get<std::string>().empty());
    for (std::size_t index = 0; index < centres.size(); ++index) {
      const double km = DistanceKm(centres[index].latitude, centres[index].longitude,
                                   fields["latitude"], fields["longitude"]);
      if (km > 160) continue;
      ++near[index];
      // Distances of 1 km or less are left out of nearest, so a concert placed on a centre itself
      // does not satisfy the 10 km check below.
      if (km > 1) nearest = std::min(nearest, km);
      farthest = std::max(farthest, km);
    }
    const int64_t date = fields["date"]["$timestamp"];
    constexpr int64_t kMinute = 60LL * 1000 * 1000;
    // A date between five minutes before and one minute after the seed counts as a running
    // concert.
    running = running || (date < seeded_at + kMinute && date > seeded_at - 5 * kMinute);
    // kMinute * 60 * 24 * 30 is 30 days in microseconds, 2,592,000,000,000.
    next_month = next_month || date > seeded_at + kMinute * 60 * 24 * 30;
  }
  EXPECT_GE(concerts.size(), 30u);
  // Set equality: every tour date has a concert with its id, and no concert lacks a tour date.
  EXPECT_EQ(concert_ids, tour_dates);
  for (std::size_t index = 0; index < centres.size(); ++index) {
    EXPECT_GE(near[index], 6) << centres[index].name;
  }
  EXPECT_LT(nearest, 10);
  EXPECT_GT(farthest, 120);
  EXPECT_GE(genres.size(), 5u);
  EXPECT_TRUE(running) << "a concert started minutes before the seed";
  EXPECT_TRUE(next_month);
}

}  // namespace
}  // namespace lyravine::testing
