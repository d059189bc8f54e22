/*
 * Checks the trigger that turns each tour date written under users/<artist>/tours/<id> into a
 * concert at tours/<id>. The service copies the tour date's fields, puts its own geohash,
 * latitude, longitude, genre and artistName in place of any the client sent, and deletes the
 * concert along with the tour date. The fixture adds two artist records, TourDate builds the write
 * the tour-date form makes, and Await polls a document, because the concert appears only after the
 * commit has returned. A last test covers the lookUpCityV1 callable, which needs a signed-in
 * caller and a well-formed payload.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "server_fixture.h"

namespace lyravine::testing {
namespace {

using nlohmann::json;

// The gazetteer's positions of Berlin (52.52437, 13.41053) and Hamburg (53.55073, 9.99302), as
// the client's geohash library encodes them.
constexpr char kBerlinGeohash[] = "u33dc1v0xupz";
constexpr char kHamburgGeohash[] = "u1x0eksew5xg";

class ConcertsTest : public ServerTest {
 protected:
  // The base SetUp comes first, since CommitOk needs its server and client; ava has only a name
  // and bob only an artistName, and each ends up as its concert's artistName.
  void SetUp() override {
    ServerTest::SetUp();
    CommitOk(json::array(
        {{{"set", "users/ava"},
          {"fields", {{"isArtist", true}, {"name", "Ava Stone"}, {"genre", "Rock"}}}},
         {{"set", "users/bob"},
          {"fields", {{"isArtist", true}, {"artistName", "Bob B"}, {"genre", "Jazz"}}}}}));
  }

  // A tour date as the tour-date form writes it.
  static json TourDate(const std::string& artist, const std::string& id, const std::string& city,
                       const std::string& country) {
    // A fixed date and creation time in microseconds; the fields carry no position, genre or
    // artist name, which the service adds.
    return {{"set", "users/" + artist + "/tours/" + id},
            {"fields",
             {{"id", id},
              {"artistID", artist},
              {"concertName", "Live at " + city},
              {"venue", "Hall"},
              {"location", "Main St 1"},
              {"city", city},
              {"country", country},
              {"price", "20"},
              {"date", {{"$timestamp", 1893456000000000}}},
              {"ticketsAvailable", false},
              {"ticketPlatform", ""},
              {"flyerURL", ""},
              {"dateCreated", {{"$timestamp", 1767225600000000}}}}}};
  }

  // `path` once `done` holds for it, or the last state read after a bounded wait.
  json Await(const std::string& path, const std::function<bool(const json&)>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The first read happens before any wait, so a state that already holds returns at once; after
    // 20 s the last read is returned, and the caller's checks fail on it.
    json document = GetDocument(path);
    while (!done(document) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      document = GetDocument(path);
    }
    return document;
  }
  json AwaitField(const std::string& path, const std::string& field, const json& value) {
    return Await(path, [&](const json& document) {
      // value with a null default means a missing field never matches, and exists must be true, so
      // a deleted concert does not satisfy the wait.
      return document["exists"] == true && document["fields"].value(field, json()) == value;
    });
  }
};

TEST_F(ConcertsTest, ConcertFollowsItsTourDate) {
  // The city is written with spaces and in lower case; the expected geohash is still Berlin's,
  // while the concert keeps the city exactly as written.
  json tour = TourDate("ava", "t1", "  berlin ", "Germany");
  tour["fields"]["geohash"] = "s00000000000";  // the service's fields are never the client's
  tour["fields"]["genre"] = "Polka";
  CommitOk(json::array({tour}));
  json concert = AwaitField("tours/t1", "geohash", kBerlinGeohash);
  json expected = tour["fields"];
  expected["geohash"] = kBerlinGeohash;
  expected["latitude"] = 52.52437;
  expected["longitude"] = 13.41053;
  expected["genre"] = "Rock";
  expected["artistName"] = "Ava Stone";
  // Equal sizes plus the loop below mean the concert has exactly the expected fields and no
  // others.
  ASSERT_EQ(concert["fields"].size(), expected.size()) << concert.dump();
  for (const auto& [field, value] : expected.items()) {
    // Coordinates are compared within 1e-4 degrees, and every other field must match exactly.
    if (value.is_number_float()) {
      EXPECT_NEAR(concert["fields"][field].get<double>(), value.get<double>(), 1e-4) << field;
    } else {
      EXPECT_EQ(concert["fields"][field], value) << field;
    }
  }

  // Another city: the position moves with it.
  CommitOk(json::array({TourDate("ava", "t1", "Hamburg", "DE")}));
  // Berlin was given with the country Germany and Hamburg with DE, and both resolve.
  concert = AwaitField("tours/t1", "geohash", kHamburgGeohash);
  EXPECT_EQ(concert["fields"]["city"], "Hamburg");

  // A city nobody can find: the concert stays, without a position, so no search finds it.
  CommitOk(json::array({TourDate("ava", "t1", "Xyzzyville", "")}));
  concert = AwaitField("tours/t1", "city", "Xyzzyville");
  // The position from the earlier Hamburg write is removed, not left behind.
  EXPECT_FALSE(concert["fields"].contains("geohash")) << concert.dump();
  EXPECT_FALSE(concert["fields"].contains("latitude"));
  EXPECT_FALSE(concert["fields"].contains("longitude"));
  EXPECT_EQ(concert["fields"]["genre"], "Rock");

  // The artist's new genre and name reach the concert.
  CommitOk(json::array(
      {{{"update", "users/ava"}, {"fields", {{"genre", "Blues"}, {"artistName", "Ava S."}}}}}));
  // An update of the artist's user record alone, with no tour-date write, reaches the concert.
  concert = AwaitField("tours/t1", "genre", "Blues");
  EXPECT_EQ(concert["fields"]["artistName"], "Ava S.");

  CommitOk(json::array({{{"delete", "users/ava/tours/t1"}}}));
  EXPECT_EQ(
      Await("tours/t1", [](const json& document) { return document["exists"] == false; })["exists"],
      false);
}

TEST_F(ConcertsTest, WritesOnlyOnChangeAndNeverTakesOverAnotherArtistsConcert) {
  // A city name with a non-ASCII letter still resolves, so the concert gets a geohash.
  CommitOk(json::array({TourDate("ava", "t1", "München", "")}));
  const json first = AwaitField("tours/t1", "artistID", "ava");
  EXPECT_EQ(first["fields"]["city"], "München");
  EXPECT_TRUE(first["fields"].contains("geohash"));

  // The same tour date again, and bob's tour date under ava's id: ava's concert stays as it
  // was. Triggers run in commit order, so once a later concert exists both have been handled.
  CommitOk(json::array({TourDate("ava", "t1", "München", "")}));
  CommitOk(json::array({TourDate("bob", "t1", "Paris", "")}));
  CommitOk(json::array({{{"delete", "users/bob/tours/t1"}}}));
  // The t2 concert serves as a marker: once it exists, the earlier commits have been handled.
  CommitOk(json::array({TourDate("bob", "t2", "Paris", "US")}));
  const json later = AwaitField("tours/t2", "artistName", "Bob B");
  EXPECT_EQ(later["fields"]["genre"], "Jazz");
  // The country US picks this Paris rather than another place of the same name.
  EXPECT_NEAR(later["fields"]["latitude"].get<double>(), 33.66, 0.01);  // Paris, Texas
  // The whole document as read now must equal the first read.
  EXPECT_EQ(GetDocument("tours/t1"), first);
}

TEST_F(ConcertsTest, LooksUpCitiesForSignedInCallersOnly) {
  const HttpResponse session =
      client_->Post("/auth/v1/signUp", json{{"email", "ava@x.io"}, {"password", "secret1"}}.dump());
  ASSERT_EQ(session.status, 200) << session.body;
  const std::map<std::string, std::string> signed_in = {
      {"Authorization", "Bearer " + session.Json()["idToken"].get<std::string>()}};
  // Calls the callable over HTTP with the payload wrapped in data; auth is the header map, and it
  // is empty for a signed-out caller.
  const auto look_up = [this](const json& data, const std::map<std::string, std::string>& auth) {
    return client_->Post("/functions/europe-west3/lookUpCityV1", json{{"data", data}}.dump(), auth);
  };

  EXPECT_EQ(look_up({{"city", "Berlin"}}, {}).status, 401);

  // A lower-case city and the country written as USA resolve to the capitalised name and the
  // country code US.
  const HttpResponse found = look_up({{"city", "cambridge"}, {"country", "USA"}}, signed_in);
  ASSERT_EQ(found.status, 200) << found.body;
  const json place = found.Json()["result"];
  EXPECT_EQ(place["found"], true);
  EXPECT_EQ(place["city"], "Cambridge");
  EXPECT_EQ(place["countryCode"], "US");
  EXPECT_NEAR(place["latitude"].get<double>(), 42.375, 0.001);
  EXPECT_NEAR(place["longitude"].get<double>(), -71.106, 0.001);

  const HttpResponse missing = look_up({{"city", "Xyzzyville"}, {"country", ""}}, signed_in);
  ASSERT_EQ(missing.status, 200) << missing.body;
  // An unknown city is not an error: the result holds only found false.
  EXPECT_EQ(missing.Json()["result"], json({{"found", false}}));

  // The refused payloads are no city, a non-string city, a 201-character city, a 101-character
  // country, and an array in place of an object; each gets 400 with status INVALID_ARGUMENT.
  const json bad_payloads[] = {json::object(),
                               {{"city", 7}},
                               {{"city", std::string(201, 'a')}},
                               {{"city", "Berlin"}, {"country", std::string(101, 'a')}},
                               json::array({"Berlin"})};
  for (const json& payload : bad_payloads) {
    const HttpResponse refused = look_up(payload, signed_in);
    EXPECT_EQ(refused.status, 400) << payload.dump();
    EXPECT_EQ(refused.Json()["error"]["status"], "INVALID_ARGUMENT") << refused.body;
  }
}

}  // namespace
}  // namespace lyravine::testing
