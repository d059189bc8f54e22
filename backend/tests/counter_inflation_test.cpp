// Counters that scripts used to inflate, against the real server with its access rules: chart
// reports of saves and playlist additions that never happened, merch views sent in a loop, and
// a user record made again to collect libraries.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "command_output.h"
#include "server_fixture.h"

namespace lyravine::testing {
namespace {

using nlohmann::json;
// The chart metrics a song starts with, as the upload writes them.
const json kInitialMetrics = {{"weeklyScore", 0},  {"weeklyStreams", 0},
                              {"weeklySaves", 0},  {"weeklyPlaylistAdds", 0},
                              {"weeklyShares", 0}, {"weeklyByCountry", json::object()}};

// Runs its own server on the fixture's data directory, so that a test can restart it with other
// flags; sessions come from sign-ups, and the helpers write what the client writes before each
// counter is raised.
class CounterInflationTest : public ::testing::Test {
 protected:
  // A signed-up account: its uid and the Authorization header for its session.
  struct Session {
    std::string uid;
    Headers auth;
  };

  // The server behind a trusted proxy on 127.0.0.1, so that X-Forwarded-For names visitors.
  void SetUp() override { Start({"--trusted-proxy", "127.0.0.1"}); }

  void Start(const std::vector<std::string>& args) {
    // The client is dropped before the old server, and the new server opens the same data
    // directory, so documents written earlier in the test stay.
    client_.reset();
    server_.reset();
    server_ = std::make_unique<ServerProcess>(kServerBinary, data_.path(), args);
    client_ = std::make_unique<HttpClient>(server_->port());
  }

  // Each account signs up from an address of its own, as separate people do.
  Session SignUp(const std::string& name) {
    // The running count sign_ups_ becomes the last part of the forwarded address, so the first
    // sign-up comes from .1 and the second from .2; with the trusted proxy set in SetUp, the
    // server takes that as the caller's address.
    HttpResponse response = client_->Post(
        "/auth/v1/signUp", json{{"email", name + "@x.io"}, {"password", "secret1"}}.dump(),
        {{"X-Forwarded-For", "198.51.100." + std::to_string(++sign_ups_)}});
    EXPECT_EQ(response.status, 200) << response.body;
    const json session = response.Json();
    // The uid comes from the user object of the sign-up answer, and the idToken becomes a bearer
    // header.
    return {session["user"]["uid"],
            {{"Authorization", "Bearer " + session["idToken"].get<std::string>()}}};
  }

  HttpResponse Commit(const json& writes, const Headers& headers) {
    return client_->Post("/v1/commit", json{{"writes", writes}}.dump(), headers);
  }
  void CommitOk(const json& writes, const Headers& headers) {
    // ASSERT inside a void helper only leaves the helper, so the test carries on after a failed
    // commit with the failure recorded.
    HttpResponse response = Commit(writes, headers);
    ASSERT_EQ(response.status, 200) << writes.dump() << "\n" << response.body;
  }
  // With the default empty headers the read is made signed out, and the result is the document's
  // fields.
  json Fields(const std::string& path, const Headers& headers = {}) {
    HttpResponse response = client_->Get("/v1/documents/" + path, headers);
    EXPECT_EQ(response.status, 200) << response.body;
    return response.Json()["fields"];
  }

  // The user record as registration writes it; the service then gives it a library.
  void WriteUserRecord(const Session& user) {
    // Only the uid is written, with the user's own session; the library comes later, from the
    // service.
    CommitOk({{{"set", "users/" + user.uid}, {"fields", {{"uid", user.uid}}}}}, user.auth);
  }
  // The user record's `libraryID` once the service set it, or "" after a bounded wait.
  std::string AwaitLibraryId(const std::string& uid) {
    // Polls every 10 ms, signed out, for up to 10 s; an empty string tells the caller that no
    // library appeared.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      const json user = Fields("users/" + uid);
      if (user.contains("libraryID")) return user["libraryID"];
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "";
  }

  // Both copies of a song of `artist`, as the upload writes them.
  void UploadSong(const Session& artist, const std::string& song) {
    // Both copies share one fields object, with zero streams and the initial chart metrics.
    const json fields = {{"songID", song},
                         {"artistID", artist.uid},
                         {"title", "Song"},
                         {"streams", 0},
                         {"chartMetrics", kInitialMetrics}};
    // The top-level song is written first and then the artist's copy, each as its own commit.
    CommitOk({{{"set", "songs/" + song}, {"fields", fields}}}, artist.auth);
    CommitOk({{{"set", "users/" + artist.uid + "/songs/" + song}, {"fields", fields}}},
             artist.auth);
  }

  HttpResponse Report(const Session& listener, const std::string& artist, const std::string& type) {
    // Every report names song s1 and country DE; only the listener, the artist and the type vary.
    const json report = {{"songId", "s1"}, {"artistId", artist}, {"type", type}, {"country", "DE"}};
    return client_->Post("/functions/europe-west3/trackSongInteractionV3",
                         json{{"data", report}}.dump(), listener.auth);
  }
  json Counted(const Session& listener, const std::string& artist, const std::string& type) {
    HttpResponse response = Report(listener, artist, type);
    EXPECT_EQ(response.status, 200) << response.body;
    // counted tells whether the server raised the song's metrics for this report.
    return response.Json()["result"]["counted"];
  }

  TempDir data_;
  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<HttpClient> client_;
  int sign_ups_ = 0;
};

TEST_F(CounterInflationTest, ReportsCountOnlyWhatTheListenerSavedOrAddedToAPlaylist) {
  const Session artist = SignUp("ava");
  UploadSong(artist, "s1");

  // Fresh accounts report what they never did: only their shares count.
  for (const char* name : {"f1", "f2", "f3", "f4", "f5"}) {
    // Five accounts that never touched the song report all three kinds, and only the share is
    // counted.
    const Session fresh = SignUp(name);
    EXPECT_EQ(Counted(fresh, artist.uid, "save"), false) << name;
    EXPECT_EQ(Counted(fresh, artist.uid, "playlist"), false) << name;
    EXPECT_EQ(Counted(fresh, artist.uid, "share"), true) << name;
  }
  // Only the five shares counted, so each share adds 2 to weeklyScore: 5 × 2 = 10.
  EXPECT_EQ(Fields("songs/s1")["chartMetrics"]["weeklyScore"], 10);

  // An honest listener saves the song to the library and adds it to a new playlist, writing what
  // the client writes before each report.
  const Session lis = SignUp("lis");
  WriteUserRecord(lis);
  const std::string library = AwaitLibraryId(lis.uid);
  ASSERT_FALSE(library.empty());
  // The song is in the listener's library before the save is reported, unlike for the fresh
  // accounts, whose saves did not count.
  CommitOk({{{"update", "libraries/" + library},
             {"transforms", {{{"field", "songs"}, {"arrayUnion", {"s1"}}}}}}},
           lis.auth);
  EXPECT_EQ(Counted(lis, artist.uid, "save"), true);

  const json created = {{"$timestamp", 1797422400000000}};
  // The playlist is created in both places the client writes: the user's copy with owner, and the
  // top-level copy with ownerUID and members.
  CommitOk({{{"set", "users/" + lis.uid + "/playlists/p1"},
             {"fields",
              {{"id", "p1"},
               {"name", "Mine"},
               {"owner", lis.uid},
               {"createdAt", created},
               {"isShared", false},
               {"isPublic", false}}}}},
           lis.auth);
  CommitOk({{{"set", "playlists/p1"},
             {"fields",
              {{"id", "p1"},
               {"name", "Mine"},
               {"ownerUID", lis.uid},
               {"createdAt", created},
               {"members", {lis.uid}},
               {"isShared", false},
               {"isPublic", false},
               {"songs", json::array()}}}}},
           lis.auth);
  // The song is added to both playlist copies, and the artist's song then gets a playlists_from
  // record for the listener before the playlist report.
  for (const std::string& copy :
       std::vector<std::string>{"users/" + lis.uid + "/playlists/p1", "playlists/p1"}) {
    CommitOk({{{"update", copy}, {"transforms", {{{"field", "songs"}, {"arrayUnion", {"s1"}}}}}}},
             lis.auth);
  }
  CommitOk({{{"set", "users/" + artist.uid + "/songs/s1/playlists_from/" + lis.uid},
             {"fields", {{"playlistID", {"p1"}}, {"uid", lis.uid}}}}},
           lis.auth);
  EXPECT_EQ(Counted(lis, artist.uid, "playlist"), true);

  const json metrics = Fields("songs/s1")["chartMetrics"];
  // The honest save adds 3 and the playlist addition adds 4 to the 10 from shares, giving 17; the
  // fresh accounts' save and playlist reports left weeklySaves and weeklyPlaylistAdds at their
  // starting zero.
  EXPECT_EQ(metrics["weeklyScore"], 10 + 3 + 4);
  EXPECT_EQ(metrics["weeklySaves"], 1);
  EXPECT_EQ(metrics["weeklyPlaylistAdds"], 1);
}

TEST_F(CounterInflationTest, MerchViewsCountOncePerVisitorAndWindow) {
  const Session artist = SignUp("ava");
  const Session bob = SignUp("bob");
  // bob's session is used here only as a caller; the item belongs to the artist.
  const std::string item = "users/" + artist.uid + "/merch/m1";
  CommitOk({{{"set", item},
             {"fields",
              {{"id", "m1"},
               {"uid", artist.uid},
               {"title", "Shirt"},
               {"orderLink", "https://shop.example/shirt"},
               {"merchClicks", 0}}}}},
           artist.auth);

  struct Click {
    std::string caller;         // "bob", or "" for a signed-out visitor
    std::string forwarded_for;  // X-Forwarded-For, as the trusted proxy passes it on
    int step;
    int status;
    std::string_view why;
  };
  // Rows run in order against one item, so each expectation depends on the rows before it. The
  // third row puts another address in front of the first visitor's and is still refused; bob is
  // limited as a user whatever his address; and the refused raise of 2 uses up none of the next
  // visitor's allowance.
  const Click clicks[] = {
      {"", "203.0.113.1", 1, 200, "a visitor's first view"},
      {"", "203.0.113.1", 1, 429, "the same visitor again"},
      {"", "198.51.100.99, 203.0.113.1", 1, 429, "an address the visitor wrote in front"},
      {"", "203.0.113.2", 1, 200, "another visitor"},
      {"bob", "203.0.113.1", 1, 200, "a signed-in visitor's first view"},
      {"bob", "203.0.113.7", 1, 429, "the same user from elsewhere"},
      {"", "203.0.113.3", 2, 403, "a raise the rules refuse"},
      {"", "203.0.113.3", 1, 200, "which used up nothing"},
  };
  int counted = 0;
  for (const Click& click : clicks) {
    SCOPED_TRACE(click.why);
    Headers headers = {{"X-Forwarded-For", click.forwarded_for}};
    // Signed-in rows add bob's Authorization header next to the forwarded address.
    if (!click.caller.empty()) headers.insert(bob.auth.begin(), bob.auth.end());
    HttpResponse response =
        Commit({{{"update", item},
                 {"transforms", {{{"field", "merchClicks"}, {"increment", click.step}}}}}},
               headers);
    EXPECT_EQ(response.status, click.status) << response.body;
    // Rate-limited answers carry the code resource-exhausted in their body.
    if (click.status == 429) {
      EXPECT_EQ(response.Json()["code"], "resource-exhausted");
    }
    if (response.status == 200) ++counted;
  }
  // Four rows are allowed: the first visitor, the second visitor, bob's first view and the last
  // row; the stored counter must equal that count.
  EXPECT_EQ(counted, 4);
  EXPECT_EQ(Fields(item)["merchClicks"], counted);
}

TEST_F(CounterInflationTest, WithoutATrustedProxyAForwardedAddressNamesNoNewVisitor) {
  // Restarts the server without the trusted-proxy flag, on this test's data.
  Start({});
  const Session artist = SignUp("ava");
  const std::string item = "users/" + artist.uid + "/merch/m1";
  CommitOk({{{"set", item},
             {"fields",
              {{"id", "m1"},
               {"uid", artist.uid},
               {"orderLink", "https://shop.example/shirt"},
               {"merchClicks", 0}}}}},
           artist.auth);
  const json view = {
      {{"update", item}, {"transforms", {{{"field", "merchClicks"}, {"increment", 1}}}}}};
  EXPECT_EQ(Commit(view, {{"X-Forwarded-For", "203.0.113.1"}}).status, 200);
  // Without a trusted proxy the forwarded header names no new visitor, so the second view counts
  // as the same caller as the first and is refused.
  EXPECT_EQ(Commit(view, {{"X-Forwarded-For", "203.0.113.2"}}).status, 429);
  EXPECT_EQ(Fields(item)["merchClicks"], 1);
}

TEST_F(CounterInflationTest, ARecreatedUserRecordKeepsItsLibrary) {
  const Session ann = SignUp("ann");
  WriteUserRecord(ann);
  // The service gives the record a library, and a song is added to it so that a lost or replaced
  // library would show.
  const std::string library = AwaitLibraryId(ann.uid);
  ASSERT_FALSE(library.empty());
  CommitOk({{{"update", "libraries/" + library},
             {"transforms", {{{"field", "songs"}, {"arrayUnion", {"s9"}}}}}}},
           ann.auth);
  // Twice the record is deleted and written again, and each time the service must set the same
  // libraryID.
  for (int round = 0; round < 2; ++round) {
    CommitOk({{{"delete", "users/" + ann.uid}}}, ann.auth);
    WriteUserRecord(ann);
    EXPECT_EQ(AwaitLibraryId(ann.uid), library);
  }
  EXPECT_EQ(Fields("libraries/" + library, ann.auth)["songs"], json({"s9"}));

  // The server is stopped, and must exit with 0, before the store is queried directly with the
  // docs command.
  ASSERT_EQ(server_->Terminate(), 0);
  const json owned = {{"collection", "libraries"},
                      {"where", {{{"field", "owner"}, {"op", "=="}, {"value", ann.uid}}}}};
  const CommandOutput listed =
      RunForOutput(kServerBinary, {"docs", "query", owned.dump(), "--data", data_.path().string()});
  ASSERT_EQ(listed.exit_code, 0);
  // Exactly one library is owned by ann, so recreating her record made no extra ones.
  EXPECT_EQ(Paths(json::parse(listed.out)["documents"]),
            std::vector<std::string>{"libraries/" + library});
}

}  // namespace
}  // namespace lyravine::testing
