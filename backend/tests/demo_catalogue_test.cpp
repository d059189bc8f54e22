/*
 * Checks the demo catalogue that the server's seed command writes. Each test seeds a fresh data
 * directory, keeps the account lines from the command's JSON-lines output, then starts the server
 * on that directory and talks to it over HTTP. One test checks each song's exact field set, its
 * derived lowercase fields, the copies under its owner and the audio, preview and cover files
 * behind its addresses, then stops the server to list stored objects offline. Another checks
 * byte-range answers on song audio, and the third checks libraries, the listener's fan link and
 * stream counting.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "command_output.h"
#include "server_fixture.h"

namespace lyravine::testing {
namespace {

using nlohmann::json;

// The size of the canonical WAV header, which sits in front of the sample data in both full songs
// and previews.
constexpr std::size_t kWavHeaderBytes = 44;
// Sample bytes per second of audio, used to turn a body size into whole seconds.
constexpr std::size_t kBytesPerSecond = std::size_t{22050} * 2;  // 22,050 Hz, 16-bit mono

// Every field a published song carries; `albumID` belongs to album songs, `lyrics` to songs
// with lyrics and `finaleReleaseDate` to pre-releases (`preRelease` true).
const std::set<std::string> kSongFields = {"songID",
                                           "title",
                                           "title_lower",
                                           "artist",
                                           "artist_lower",
                                           "artistID",
                                           "album",
                                           "isInAlbum",
                                           "genre",
                                           "genre_lower",
                                           "featured",
                                           "featuredArtists",
                                           "writtenBy",
                                           "producedBy",
                                           "samplesUsed",
                                           "usedSamples",
                                           "copyrightsDeclared",
                                           "freeForAll",
                                           "explicit",
                                           "songURL",
                                           "previewURL",
                                           "coverURL",
                                           "date_added",
                                           "streams",
                                           "chartMetrics",
                                           "duration",
                                           "preRelease"};

// Lowercases byte by byte through unsigned char, so bytes above 127 do not reach std::tolower as
// negative values; the _lower fields must match this exactly.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The request target of a download address, which names the default public address.
std::string TargetOf(const std::string& address, const std::string& object_path) {
  // Both address checks are non-fatal, so a wrong address is reported and the substring is still
  // returned and requested.
  const std::string base = "http://127.0.0.1:8787";
  EXPECT_TRUE(address.starts_with(base + "/files/v1/o/")) << address;
  std::string encoded = object_path;
  // Only the first slash is percent-encoded, e.g. songs/abc.m4a becomes songs%2Fabc.m4a; every
  // caller passes a path with exactly one slash, because find would return npos without one and
  // replace would throw.
  encoded.replace(encoded.find('/'), 1, "%2F");
  EXPECT_TRUE(address.starts_with(base + "/files/v1/o/" + encoded + "?token=")) << address;
  // Strips the scheme and host so the client can request the path and token query, e.g.
  // /files/v1/o/songs%2Fabc.m4a?token=...
  return address.substr(base.size());
}

// Gives each test its own seeded data directory, the seeded account records, a running server on
// that directory and a client for it.
class DemoCatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The server binary seeds the data directory before the server process is started on it.
    const CommandOutput seeded =
        RunForOutput(kServerBinary, {"seed", "--demo", "--data", data_.path().string()});
    ASSERT_EQ(seeded.exit_code, 0);
    std::istringstream lines(seeded.out);
    // Each stdout line is parsed as its own JSON object; only lines carrying an account key are
    // kept, and a line that is not JSON throws.
    for (std::string line; std::getline(lines, line);) {
      const json entry = json::parse(line);
      if (entry.contains("account")) accounts_.push_back(entry);
    }
    // Fatal here, so a seed that made a different number of accounts skips the test body.
    ASSERT_EQ(accounts_.size(), 7u);
    server_ = std::make_unique<ServerProcess>(kServerBinary, data_.path());
    client_ = std::make_unique<HttpClient>(server_->port());
  }

  // Signs in with the seeded email and password and returns a ready Authorization header map; a
  // failed sign-in is reported before the token is read.
  std::map<std::string, std::string> SignIn(const json& account) {
    HttpResponse session =
        client_->Post("/auth/v1/signIn",
                      json{{"email", account["email"]}, {"password", account["password"]}}.dump());
    EXPECT_EQ(session.status, 200) << session.body;
    return {{"Authorization", "Bearer " + session.Json()["idToken"].get<std::string>()}};
  }
  // With the default empty map the read is sent without credentials.
  json Read(const std::string& path, const std::map<std::string, std::string>& auth = {}) {
    HttpResponse answer = client_->Get("/v1/documents/" + path, auth);
    EXPECT_EQ(answer.status, 200) << path << ": " << answer.body;
    return answer.Json();
  }

  TempDir data_;
  std::vector<json> accounts_;
  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<HttpClient> client_;
};

TEST_F(DemoCatalogueTest, SongsAlbumsAndFilesArePublishedLikeUploads) {
  const json songs = Read("songs")["documents"];
  // Full audio opens only for those who may hear it, its artist among them.
  std::map<std::string, std::map<std::string, std::string>> artist_auth;
  // Signs in every seeded account up front, keyed by uid, so each song's audio can be fetched as
  // its own artist.
  for (const json& account : accounts_) artist_auth[account["uid"]] = SignIn(account);
  ASSERT_GE(songs.size(), 12u);
  std::map<std::string, json> by_id;
  std::set<std::string> artists;
  for (const json& song : songs) {
    const json& fields = song["fields"];
    const std::string id = fields["songID"];
    SCOPED_TRACE(fields["title"].dump());
    by_id[id] = fields;
    artists.insert(fields["artistID"].get<std::string>());
    EXPECT_EQ(song["path"], "songs/" + id);
    // 36 is the length of a UUID in its textual form.
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(id[14], '4');  // a version-4 UUID
    std::set<std::string> keys;
    for (const auto& [key, value] : fields.items()) keys.insert(key);
    // Starts from the always-present fields and adds the conditional ones, so an extra or missing
    // key makes the set comparison fail.
    std::set<std::string> expected = kSongFields;
    if (fields["isInAlbum"]) expected.insert("albumID");
    if (fields.contains("lyrics")) expected.insert("lyrics");
    if (fields["preRelease"] == true) expected.insert("finaleReleaseDate");
    if (fields.contains("isEarlyAccess")) {
      expected.insert({"isEarlyAccess", "earlyAccessDate", "finalReleaseDate"});
    }
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(fields["title_lower"], Lower(fields["title"]));
    EXPECT_EQ(fields["genre_lower"], Lower(fields["genre"]));
    EXPECT_EQ(fields["artist_lower"], Lower(fields["artist"]));
    EXPECT_EQ(fields["streams"], 0);
    EXPECT_EQ(fields["chartMetrics"], json({{"weeklyScore", 0},
                                            {"weeklyStreams", 0},
                                            {"weeklySaves", 0},
                                            {"weeklyPlaylistAdds", 0},
                                            {"weeklyShares", 0},
                                            {"weeklyByCountry", json::object()}}));
    // The copy under the artist's user document must match the top-level song field for field.
    EXPECT_EQ(Read("users/" + fields["artistID"].get<std::string>() + "/songs/" + id)["fields"],
              fields);

    // Full audio is fetched with the artist's token; the preview and cover below are fetched
    // without any.
    HttpResponse audio = client_->Get(TargetOf(fields["songURL"], "songs/" + id + ".m4a"),
                                      artist_auth[fields["artistID"]]);
    ASSERT_EQ(audio.status, 200);
    EXPECT_TRUE(audio.body.starts_with("RIFF"));
    // Integer division drops a partial second, e.g. a body of 44 + 60 × 44,100 = 2,646,044 bytes
    // gives 60.
    const std::size_t seconds = (audio.body.size() - kWavHeaderBytes) / kBytesPerSecond;
    EXPECT_EQ(seconds, fields["duration"]);
    EXPECT_GE(seconds, 45u);
    EXPECT_LE(seconds, 90u);
    HttpResponse preview = client_->Get(TargetOf(fields["previewURL"], "previews/" + id + ".wav"));
    ASSERT_EQ(preview.status, 200);
    // A preview is exactly 20 seconds of samples after its header, whatever the song's length.
    EXPECT_EQ(preview.body.size(), kWavHeaderBytes + 20 * kBytesPerSecond);
    // The first 4096 sample bytes must match, so the preview is cut from the start of the song.
    EXPECT_EQ(preview.body.substr(kWavHeaderBytes, 4096), audio.body.substr(kWavHeaderBytes, 4096));
    // Album songs point at the album's cover object; other songs at one named after their own id.
    const std::string cover_object =
        "covers/" + (fields["isInAlbum"] ? fields["albumID"].get<std::string>() : id) + ".jpg";
    HttpResponse cover = client_->Get(TargetOf(fields["coverURL"], cover_object));
    ASSERT_EQ(cover.status, 200);
    EXPECT_TRUE(cover.body.starts_with("\xff\xd8"));
    EXPECT_EQ(cover.Header("content-type"), "image/jpeg");
  }
  EXPECT_EQ(artists.size(), 2u);

  // Songs were collected into by_id above, so album membership can be checked against them.
  const json albums = Read("albums")["documents"];
  ASSERT_EQ(albums.size(), 2u);
  for (const json& album : albums) {
    const json& fields = album["fields"];
    const std::string id = fields["albumID"];
    EXPECT_EQ(Read("users/" + fields["owner"].get<std::string>() + "/albums/" + id)["fields"],
              fields);
    std::set<std::string> listed;
    for (const json& song : fields["songs"]) listed.insert(song.get<std::string>());
    std::set<std::string> members;
    for (const auto& [song_id, song] : by_id) {
      // value with an empty default keeps songs without an albumID out of every album.
      if (song.value("albumID", "") != id) continue;
      members.insert(song_id);
      EXPECT_TRUE(song["isInAlbum"]);
      EXPECT_EQ(song["album"], fields["albumName"]);
      EXPECT_EQ(song["coverURL"], fields["coverURL"]);
      EXPECT_EQ(song["artistID"], fields["owner"]);
    }
    EXPECT_GE(members.size(), 2u);
    // The album's song list must name exactly the songs that point back at it, no more and no
    // fewer.
    EXPECT_EQ(listed, members);
  }
  // The server is stopped, and must exit with 0, before the offline files command reads the same
  // data directory.
  ASSERT_EQ(server_->Terminate(), 0);

  // Album songs show their album's cover and have none of their own.
  const CommandOutput listed =
      RunForOutput(kServerBinary, {"files", "ls", "--data", data_.path().string()});
  ASSERT_EQ(listed.exit_code, 0);
  std::set<std::string> objects;
  // The command prints one JSON array whose objects carry a path.
  for (const json& object : json::parse(listed.out)) objects.insert(object["path"]);
  for (const auto& [id, song] : by_id) {
    // A cover object exists for a song's own id only when the song is not in an album.
    EXPECT_EQ(objects.contains("covers/" + id + ".jpg"), !song["isInAlbum"].get<bool>()) << id;
  }
}

TEST_F(DemoCatalogueTest, AudioAnswersRangesForSeeking) {
  // Uses the first listed song; any seeded song has audio to range over.
  const json song = Read("songs")["documents"][0]["fields"];
  const std::string target =
      TargetOf(song["songURL"], "songs/" + song["songID"].get<std::string>() + ".m4a");
  std::map<std::string, std::string> artist;
  for (const json& account : accounts_) {
    // If no account matches the artist, the map stays empty and the requests go out
    // unauthenticated.
    if (account["uid"] == song["artistID"]) artist = SignIn(account);
  }
  const HttpResponse whole = client_->Get(target, artist);
  ASSERT_EQ(whole.status, 200);
  EXPECT_EQ(whole.Header("accept-ranges"), "bytes");
  const std::string size = std::to_string(whole.body.size());
  struct Case {
    std::string range;
    int status;
    std::string content_range;
    std::string body;
  };
  // Ranges are inclusive: 44-1043 is 1000 bytes, 1000- runs to the last byte, -100 is the final
  // 100 bytes (for a 2,646,044-byte body, bytes 2645944-2646043/2646044), and a start equal to the
  // size is past the end and must get 416 with an unknown-range header.
  const Case cases[] = {
      {"bytes=44-1043", 206, "bytes 44-1043/" + size, whole.body.substr(44, 1000)},
      {"bytes=1000-", 206, "bytes 1000-" + std::to_string(whole.body.size() - 1) + "/" + size,
       whole.body.substr(1000)},
      {"bytes=-100", 206,
       "bytes " + std::to_string(whole.body.size() - 100) + "-" +
           std::to_string(whole.body.size() - 1) + "/" + size,
       whole.body.substr(whole.body.size() - 100)},
      {"bytes=" + size + "-", 416, "bytes */" + size, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    // Copies the artist's auth headers so each case adds only its own Range header.
    std::map<std::string, std::string> headers = artist;
    headers["Range"] = c.range;
    const HttpResponse part = client_->Get(target, headers);
    EXPECT_EQ(part.status, c.status);
    EXPECT_EQ(part.Header("content-range"), c.content_range);
    EXPECT_EQ(part.Header("accept-ranges"), "bytes");
    // A 416 answer's body is not compared; only its status and headers are.
    if (c.status == 206) {
      EXPECT_EQ(part.body, c.body);
    }
  }
}

TEST_F(DemoCatalogueTest, EveryoneHasALibraryAndTheListenerIsAFan) {
  for (const json& account : accounts_) {
    SCOPED_TRACE(account["email"].dump());
    const std::string uid = account["uid"];
    const std::map<std::string, std::string> auth = SignIn(account);
    // Each account reads its own user and library documents with its own token.
    const json user = Read("users/" + uid, auth)["fields"];
    ASSERT_TRUE(user.contains("libraryID"));
    const json library = Read("libraries/" + user["libraryID"].get<std::string>(), auth);
    ASSERT_TRUE(library["exists"]);
    EXPECT_EQ(library["fields"]["owner"], uid);
    // The main listener saved songs and supports one artist; the others only support.
    if (account["email"] != "listener@demo.lyravine") continue;
    const json saved = library["fields"]["songs"];
    EXPECT_GE(saved.size(), 2u);
    for (const json& id : saved) {
      EXPECT_TRUE(Read("songs/" + id.get<std::string>())["exists"]) << id;
    }
    const json fan_of = Read("users/" + uid + "/fan_of", auth)["documents"];
    ASSERT_EQ(fan_of.size(), 1u);
    EXPECT_EQ(fan_of[0]["fields"]["tier"], "fan");
    const auto fan_of_path = fan_of[0]["path"].get<std::string>();
    // The supported artist's uid is the last path segment, e.g. users/U/fan_of/A gives A.
    const std::string artist = fan_of_path.substr(fan_of_path.rfind('/') + 1);
    // The fan link is stored on both sides: the artist's fans collection must hold the listener.
    EXPECT_TRUE(Read("users/" + artist + "/fans/" + uid, auth)["exists"]);

    // A fan hears the artist's songs in full, so their streams count; the other artist's do not.
    int counted = 0;
    int refused = 0;
    const json songs = Read("songs")["documents"];
    for (const json& song : songs) {
      const json& fields = song["fields"];
      // The same 45-second stream report is sent for every song, so only the artist decides
      // whether it counts.
      const json report = {{"songId", fields["songID"]},
                           {"artistId", fields["artistID"]},
                           {"type", "stream"},
                           {"country", "DE"},
                           {"playSeconds", 45}};
      // The report is wrapped in a data object for the function endpoint and sent with the
      // listener's token.
      HttpResponse answer = client_->Post("/functions/europe-west3/trackSongInteractionV3",
                                          json{{"data", report}}.dump(), auth);
      ASSERT_EQ(answer.status, 200) << answer.body;
      const bool is_counted = answer.Json()["result"]["counted"];
      // A stream counts exactly when the song belongs to the supported artist.
      EXPECT_EQ(is_counted, fields["artistID"] == artist);
      (is_counted ? counted : refused) += 1;
    }
    // Both counters must be positive, so the catalogue must hold songs of both the supported and
    // the other artist.
    EXPECT_GT(counted, 0);
    EXPECT_GT(refused, 0);
  }
}

}  // namespace
}  // namespace lyravine::testing
