/*
 * Checks that writing a user record gives that user a library of their own, and that the
 * song-interaction function refuses unauthenticated and malformed reports and counts a repeated
 * stream only once. CatalogueTest builds on ServerTest's client and document helpers. SignUp
 * creates accounts over the auth endpoint, and Track posts reports to the interaction function
 * with an optional Authorization header. AwaitLibraryId polls the user record until the service
 * has set libraryID.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "server_fixture.h"

namespace lyravine::testing {
namespace {

using nlohmann::json;

class CatalogueTest : public ServerTest {
 protected:
  // Signs up and answers the account's uid and its Authorization header.
  std::pair<std::string, std::map<std::string, std::string>> SignUp(const std::string& email) {
    HttpResponse session =
        client_->Post("/auth/v1/signUp", json{{"email", email}, {"password", "secret1"}}.dump());
    EXPECT_EQ(session.status, 200) << session.body;
    const json answer = session.Json();
    // The uid comes from answer.user.uid and the bearer token from idToken, so a caller can pass
    // the returned map straight to Track.
    return {answer["user"]["uid"],
            {{"Authorization", "Bearer " + answer["idToken"].get<std::string>()}}};
  }
  HttpResponse Track(const std::map<std::string, std::string>& auth, const json& report) {
    // The report is wrapped under "data". Passing an empty map sends no Authorization header,
    // which the unauthenticated case below relies on.
    return client_->Post("/functions/europe-west3/trackSongInteractionV3",
                         json{{"data", report}}.dump(), auth);
  }
  // The user record's `libraryID` once the service set it, or "" after a bounded wait.
  std::string AwaitLibraryId(const std::string& uid) {
    // Polls every 10 ms for up to 10 s, reading the whole user document each time. On timeout it
    // answers "", which callers assert against.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      const json user = GetDocument("users/" + uid);
      if (user["fields"].contains("libraryID")) return user["fields"]["libraryID"];
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "";
  }
};

TEST_F(CatalogueTest, NewUserRecordGetsALibraryAndReportsAreCountedOnce) {
  const auto [artist, artist_auth] = SignUp("ava@x.io");
  const auto [fan, fan_auth] = SignUp("fay@x.io");
  // One commit writes both user records, the song s1 with zero streams, and the fan's fan_of entry
  // for the artist.
  CommitOk(json::array({
      {{"set", "users/" + artist}, {"fields", {{"uid", artist}, {"isArtist", true}}}},
      {{"set", "users/" + fan}, {"fields", {{"uid", fan}}}},
      {{"set", "songs/s1"}, {"fields", {{"songID", "s1"}, {"artistID", artist}, {"streams", 0}}}},
      {{"set", "users/" + fan + "/fan_of/" + artist}, {"fields", {{"tier", "fan"}}}},
  }));
  const std::string library = AwaitLibraryId(fan);
  ASSERT_FALSE(library.empty());
  // Each user gets a distinct library. Awaiting the artist's ID also shows that artist records get
  // one too.
  EXPECT_NE(AwaitLibraryId(artist), library);
  // A new library holds exactly an empty songs array and the fan's uid as owner, with no other
  // fields.
  EXPECT_EQ(GetDocument("libraries/" + library)["fields"],
            json({{"songs", json::array()}, {"owner", fan}}));

  const json stream = {{"songId", "s1"},
                       {"artistId", artist},
                       {"type", "stream"},
                       {"country", "DE"},
                       {"playSeconds", 30}};
  // Without a token the function answers 401. A "like" report is refused with 400
  // INVALID_ARGUMENT, and the message starts with the name of the failing field, "type:".
  EXPECT_EQ(Track({}, stream).status, 401);
  HttpResponse bad = Track(
      fan_auth, {{"songId", "s1"}, {"artistId", artist}, {"type", "like"}, {"country", "DE"}});
  EXPECT_EQ(bad.status, 400);
  EXPECT_EQ(bad.Json()["error"]["status"], "INVALID_ARGUMENT");
  EXPECT_TRUE(bad.Json()["error"]["message"].get<std::string>().starts_with("type:"));

  HttpResponse first = Track(fan_auth, stream);
  ASSERT_EQ(first.status, 200) << first.body;
  EXPECT_EQ(first.Json(), json({{"result", {{"counted", true}}}}));
  // The identical stream sent again answers counted false. The song then shows a single stream
  // everywhere: 1 in streams, 1 in weeklyStreams and {"DE": 1} by country.
  EXPECT_EQ(Track(fan_auth, stream).Json(), json({{"result", {{"counted", false}}}}));
  const json song = GetDocument("songs/s1")["fields"];
  EXPECT_EQ(song["streams"], 1);
  EXPECT_EQ(song["chartMetrics"]["weeklyStreams"], 1);
  EXPECT_EQ(song["chartMetrics"]["weeklyByCountry"], json({{"DE", 1}}));
}

}  // namespace
}  // namespace lyravine::testing
