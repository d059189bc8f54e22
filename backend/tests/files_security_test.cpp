// Who may read which stored object and how downloads present it, against the real server with
// the demo catalogue: full song audio only for its listeners (by grant or with their token),
// Inner Circle media only for premium fans, uploads never shown as pages, only the product's
// storage paths, the upload quota, and request logs without secrets.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include "command_output.h"
#include "server_fixture.h"

namespace lyravine::testing {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The Content-Security-Policy every stored download must carry. App files that are not the
// client's own page or script must carry it too.
constexpr char kSandbox[] = "default-src 'none'; sandbox";

// The target part ("/files/v1/o/...?...") of an address the service made.
std::string TargetOf(const std::string& address) {
  // Keeps everything from the files path on, dropping scheme and host, so the test client can
  // request it. If the path is absent, find gives npos and substr throws std::out_of_range.
  return address.substr(address.find("/files/v1/o/"));
}

// Replaces only '/' with %2F so the whole storage path stays one segment after /files/v1/o/;
// "covers/x.jpg" becomes "covers%2Fx.jpg". Every other character passes unchanged.
std::string Encode(const std::string& path) {
  std::string out;
  for (const char c : path) out += c == '/' ? std::string("%2F") : std::string(1, c);
  return out;
}

// The demo catalogue: the listener supports the second artist, not the first.
class FilesSecurityTest : public ::testing::Test {
 protected:
  // Seeds the demo data with the server binary before any server starts. The seed prints one JSON
  // object per line, and lines whose "account" is listener or artist are kept.
  void SetUp() override {
    const CommandOutput seeded =
        RunForOutput(kServerBinary, {"seed", "--demo", "--data", data_.path().string()});
    ASSERT_EQ(seeded.exit_code, 0);
    std::istringstream lines(seeded.out);
    std::vector<json> artists;
    // json::parse throws on a line that is not JSON, which fails the test.
    for (std::string line; std::getline(lines, line);) {
      const json entry = json::parse(line);
      if (entry.value("account", "") == "listener") listener_ = entry;
      if (entry.value("account", "") == "artist") artists.push_back(entry);
    }
    // The split into stranger_ and supported_ rests on the seed's artist order: exactly two
    // artists, the second being the one the listener supports.
    ASSERT_EQ(artists.size(), 2u);
    stranger_ = artists[0];
    supported_ = artists[1];
  }
  // Each start uses the same data_ directory, so documents written by SetDocument between runs are
  // seen. Tests stop the server with server_.reset() before writing.
  void Start(const std::vector<std::string>& args = {}) {
    server_ = std::make_unique<ServerProcess>(kServerBinary, data_.path(), args);
    client_ = std::make_unique<HttpClient>(server_->port());
  }
  // Writes a document with service rights; only while no server runs.
  void SetDocument(const std::string& path, const json& fields) {
    // An ASSERT failure here ends only this helper, as in any gtest helper returning void; the
    // calling test goes on.
    ASSERT_EQ(RunForOutput(kServerBinary,
                           {"docs", "set", path, fields.dump(), "--data", data_.path().string()})
                  .exit_code,
              0);
  }
  // Signs in with the email and password the seed printed and returns the ID token.
  std::string SignIn(const json& account) {
    HttpResponse session =
        client_->Post("/auth/v1/signIn",
                      json{{"email", account["email"]}, {"password", account["password"]}}.dump());
    EXPECT_EQ(session.status, 200) << session.body;
    return session.Json()["idToken"];
  }
  // A song record of the artist.
  json SongOf(const json& artist) {
    // Lists the songs collection without credentials. Returns the fields of the first song whose
    // artistID is the artist's uid, or an empty object after a recorded failure.
    const json songs = client_->Get("/v1/documents/songs").Json()["documents"];
    for (const json& song : songs) {
      if (song["fields"]["artistID"] == artist["uid"]) return song["fields"];
    }
    ADD_FAILURE() << "no song of " << artist["uid"];
    return json::object();
  }
  HttpResponse AskGrant(const json& body, const Headers& headers) {
    // The body names the object either by "url", a stored address, or by "path", a storage path.
    return client_->Post("/files/v1/grantUrl", body.dump(), headers);
  }

  TempDir data_;
  json listener_;
  json stranger_;   // an artist the listener does not support
  json supported_;  // the artist the listener supports
  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<HttpClient> client_;
};

// The listener supports the artist of "heard" and not that of "unheard", so each pair of checks
// differs only in that support.
TEST_F(FilesSecurityTest, FullSongAudioOpensOnlyForTheSongsListeners) {
  Start();
  const std::string listener = SignIn(listener_);
  const std::string stranger = SignIn(stranger_);
  const json heard = SongOf(supported_);
  const json unheard = SongOf(stranger_);
  const std::string heard_audio = TargetOf(heard["songURL"]);

  // The stored address alone no longer opens the full song; the preview stays public.
  EXPECT_EQ(client_->Get(heard_audio).status, 403);
  // A second request of the same address, made to read the error code of the refusal.
  EXPECT_EQ(client_->Get(heard_audio).Json()["code"], "permission-denied");
  HttpResponse preview = client_->Get(TargetOf(heard["previewURL"]));
  EXPECT_EQ(preview.status, 200);
  EXPECT_EQ(preview.Header("content-type"), "audio/wav");
  EXPECT_EQ(client_->Get(TargetOf(heard["coverURL"])).status, 200);
  // A signed-in listener's own token opens it (the SDK reads that way), not a stranger's.
  HttpResponse with_token = client_->Get(heard_audio, Bearer(listener));
  ASSERT_EQ(with_token.status, 200);
  EXPECT_TRUE(with_token.body.starts_with("RIFF"));
  // The listener's token does not open the song of an artist the listener does not support.
  EXPECT_EQ(client_->Get(TargetOf(unheard["songURL"]), Bearer(listener)).status, 403);

  // A granted address, asked for by path or by the stored address.
  EXPECT_EQ(AskGrant({{"url", heard["songURL"]}}, {}).status, 401);
  EXPECT_EQ(AskGrant({{"url", unheard["songURL"]}}, Bearer(listener)).status, 403);
  EXPECT_EQ(AskGrant({{"path", "songs/none.m4a"}}, Bearer(listener)).status, 404);
  // Builds the storage path songs/<songID>.m4a of the stranger's song. Its own artist gets a grant
  // for it without supporting anyone.
  const std::string own_audio = "songs/" + unheard["songID"].get<std::string>() + ".m4a";
  EXPECT_EQ(AskGrant({{"path", own_audio}}, Bearer(stranger)).status, 200);
  HttpResponse granted = AskGrant({{"url", heard["songURL"]}}, Bearer(listener));
  ASSERT_EQ(granted.status, 200) << granted.body;
  const std::string grant_target = TargetOf(granted.Json()["url"]);
  // The granted address carries a grant parameter in place of the download token.
  EXPECT_NE(grant_target.find("?grant="), std::string::npos);
  EXPECT_EQ(grant_target.find("token="), std::string::npos);

  // An <audio> element sends no credentials: the grant alone opens the song, Range included.
  HttpResponse whole = client_->Get(grant_target);
  ASSERT_EQ(whole.status, 200) << whole.body;
  EXPECT_EQ(whole.body, with_token.body);
  // The range 44-1043 is inclusive, 1000 bytes, hence substr(44, 1000).
  HttpResponse part = client_->Get(grant_target, {{"Range", "bytes=44-1043"}});
  EXPECT_EQ(part.status, 206);
  EXPECT_EQ(part.body, whole.body.substr(44, 1000));
  // It opens nothing else, and a changed grant opens nothing.
  const std::string grant = grant_target.substr(grant_target.find("grant=") + 6);
  // The same grant on another object's path is refused, so a grant holds only for the path it was
  // issued for.
  EXPECT_EQ(client_->Get("/files/v1/o/" + Encode(own_audio) + "?grant=" + grant).status, 403);
  std::string forged = grant_target;
  // Swaps the second-to-last character between 'A' and 'B', so the forged address always differs
  // from the real one in exactly one character.
  forged[forged.size() - 2] = forged[forged.size() - 2] == 'A' ? 'B' : 'A';
  EXPECT_EQ(client_->Get(forged).status, 403);

  // Cancelling the support stops the next request of the same address.
  const std::string support = "users/" + listener_["uid"].get<std::string>() + "/fan_of/" +
                              supported_["uid"].get<std::string>();
  HttpResponse cancelled =
      client_->Post("/v1/commit", json{{"writes", json::array({json{{"delete", support}}})}}.dump(),
                    Bearer(listener));
  ASSERT_EQ(cancelled.status, 200) << cancelled.body;
  // The grant issued before the deletion is refused now, so support is checked on each request and
  // not only when the grant is made.
  EXPECT_EQ(client_->Get(grant_target, {{"Range", "bytes=0-99"}}).status, 403);
  EXPECT_EQ(AskGrant({{"url", heard["songURL"]}}, Bearer(listener)).status, 403);
}

// A live party plays its queue to everyone in it: the host side and admitted guests, whether
// or not they support the artist, and only while it is live.
TEST_F(FilesSecurityTest, LivePartySongsOpenForEveryoneInTheParty) {
  Start();
  // SongOf needs a running server, and SetDocument needs none, so the server is stopped between
  // the two.
  const json song = SongOf(stranger_);
  server_.reset();
  const std::string party = "listeningParties/p1";
  // The song is one of two queued tracks of a party hosted by the stranger, whom the listener does
  // not support.
  const json live = {{"artistID", stranger_["uid"]},
                     {"coHostIDs", json::array()},
                     {"status", "live"},
                     {"trackIds", json::array({"other", song["songID"]})}};
  SetDocument(party, live);
  // This participant record is what admits the listener to the party.
  SetDocument(party + "/participants/" + listener_["uid"].get<std::string>(),
              {{"role", "fan"}, {"canSpeak", false}});
  Start();
  const std::string audio = "songs/" + song["songID"].get<std::string>() + ".m4a";
  EXPECT_EQ(AskGrant({{"path", audio}}, Bearer(SignIn(listener_))).status, 200);
  // Not admitted: the supported artist holds no participant record.
  EXPECT_EQ(AskGrant({{"path", audio}}, Bearer(SignIn(supported_))).status, 403);

  server_.reset();
  // The same party with only its status changed, written while the server is stopped, then checked
  // after a restart.
  json ended = live;
  ended["status"] = "ended";
  SetDocument(party, ended);
  Start();
  EXPECT_EQ(AskGrant({{"path", audio}}, Bearer(SignIn(listener_))).status, 403);
}

TEST_F(FilesSecurityTest, InnerCircleMediaOpensOnlyForPremiumFans) {
  const std::string artist = supported_["uid"];
  // Makes the listener a premium fan of the supported artist before the server starts.
  SetDocument("users/" + artist + "/fans/" + listener_["uid"].get<std::string>(),
              {{"tier", "premium"}});
  Start();
  const std::string owner = SignIn(supported_);
  const std::string premium = SignIn(listener_);
  const std::string other = SignIn(stranger_);
  for (const std::string& path : std::vector<std::string>{"premiumDrops/" + artist + "/d1.jpg",
                                                          "studioDiaries/" + artist + "/p1.mp4"}) {
    SCOPED_TRACE(path);
    Headers upload = Bearer(owner);
    // Each upload is labelled with the media type its extension names.
    upload["Content-Type"] = path.ends_with(".jpg") ? "image/jpeg" : "video/mp4";
    HttpResponse stored = client_->Post("/files/v1/o/" + Encode(path), "media", upload);
    ASSERT_EQ(stored.status, 200) << stored.body;
    const std::string address = TargetOf(stored.Json()["downloadUrl"]);
    // Without credentials, and with a signed-in user who is not a premium fan, the address is
    // refused. The owner's own token reads the bytes.
    EXPECT_EQ(client_->Get(address).status, 403);
    EXPECT_EQ(client_->Get(address, Bearer(other)).status, 403);
    EXPECT_EQ(client_->Get(address, Bearer(owner)).body, "media");
    EXPECT_EQ(AskGrant({{"path", path}}, Bearer(other)).status, 403);
    // The premium fan gets a grant from the stored download address, and the grant alone then
    // opens the media.
    HttpResponse granted = AskGrant({{"url", stored.Json()["downloadUrl"]}}, Bearer(premium));
    ASSERT_EQ(granted.status, 200) << granted.body;
    EXPECT_EQ(client_->Get(TargetOf(granted.Json()["url"])).body, "media");
  }
}

TEST_F(FilesSecurityTest, DownloadsShowOnlyTheMediaTheirPathHolds) {
  Start();
  const std::string token = SignIn(listener_);
  const std::string uid = listener_["uid"];
  struct Case {
    std::string path;
    std::string type;    // as uploaded
    std::string served;  // "" for a download as application/octet-stream
  };
  // Script- or page-like types (HTML, SVG, JavaScript, and HTML with a charset) are expected back
  // as attachment downloads. Image and audio types on these paths are expected back as uploaded.
  const Case cases[] = {
      {"covers/page.jpg", "text/html", ""},
      {"profileImages/" + uid + ".jpg", "image/svg+xml", ""},
      {"merchImages/m1", "application/javascript", ""},
      {"voiceMessages/1765760000000.m4a", "text/html; charset=utf-8", ""},
      {"covers/real.jpg", "image/jpeg", "image/jpeg"},
      {"voiceMessages/1765760000001.m4a", "audio/m4a", "audio/m4a"},
      {"tourFlyers/" + uid + "/t1", "image/png", "image/png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " as " + c.type);
    Headers upload = Bearer(token);
    upload["Content-Type"] = c.type;
    HttpResponse stored =
        client_->Post("/files/v1/o/" + Encode(c.path), "<script>alert(1)</script>", upload);
    ASSERT_EQ(stored.status, 200) << stored.body;
    // The stored metadata keeps the declared type even when the download is served under another.
    EXPECT_EQ(stored.Json()["contentType"], c.type);
    HttpResponse served = client_->Get(TargetOf(stored.Json()["downloadUrl"]));
    ASSERT_EQ(served.status, 200);
    EXPECT_EQ(served.Header("x-content-type-options"), "nosniff");
    EXPECT_EQ(served.Header("content-security-policy"), kSandbox);
    EXPECT_EQ(served.Header("content-type"),
              c.served.empty() ? "application/octet-stream" : c.served);
    // An empty expectation means the header must be absent; the test compares it with an empty
    // string.
    EXPECT_EQ(served.Header("content-disposition"), c.served.empty() ? "attachment" : "");
  }
}

TEST_F(FilesSecurityTest, AppFilesThatAreNotTheClientsOwnAreDownloads) {
  TempDir app;
  // Every file holds the same script text; only the name decides how it is served.
  for (const std::string name : {"index.html", "assets/app.js", "logo.svg", "notes.txt",
                                 "guide.pdf", "song.mp3", "LICENSE"}) {
    fs::create_directories((app.path() / name).parent_path());
    std::ofstream(app.path() / name) << "<script>alert(1)</script>";
  }
  Start({"--app", app.path().string()});
  struct Case {
    std::string target;
    std::string type;
    std::string disposition;
    std::string policy;
  };
  // Only the HTML page and the JavaScript are served as page and script, without a sandbox policy.
  // The SVG keeps its type but is sandboxed, and every other file becomes a sandboxed attachment.
  const Case cases[] = {
      {"/", "text/html; charset=utf-8", "", ""},
      {"/assets/app.js", "text/javascript; charset=utf-8", "", ""},
      {"/logo.svg", "image/svg+xml", "", kSandbox},
      {"/notes.txt", "application/octet-stream", "attachment", kSandbox},
      {"/guide.pdf", "application/octet-stream", "attachment", kSandbox},
      {"/song.mp3", "application/octet-stream", "attachment", kSandbox},
      {"/LICENSE", "application/octet-stream", "attachment", kSandbox},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    HttpResponse answer = client_->Get(c.target);
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(answer.Header("content-type"), c.type);
    EXPECT_EQ(answer.Header("x-content-type-options"), "nosniff");
    EXPECT_EQ(answer.Header("content-disposition"), c.disposition);
    EXPECT_EQ(answer.Header("content-security-policy"), c.policy);
  }
}

TEST_F(FilesSecurityTest, ClientsStoreOnlyAtTheProductsStoragePaths) {
  Start();
  const std::string token = SignIn(listener_);
  const std::string uid = listener_["uid"];
  // Each path differs from an accepted one by its folder, its depth or its extension. The final
  // check shows a JPEG in covers is stored.
  for (const std::string& path :
       std::vector<std::string>{"shared/a.txt", "songs/abc/audio.mp3", "covers/x.svg",
                                "premiumDrops/" + uid + "/a/b.jpg"}) {
    SCOPED_TRACE(path);
    HttpResponse simple = client_->Post("/files/v1/o/" + Encode(path), "x", Bearer(token));
    EXPECT_EQ(simple.status, 400);
    EXPECT_EQ(simple.Json()["code"], "invalid-argument");
    // The resumable route refuses the same paths when the session is started, before any byte is
    // sent.
    HttpResponse session =
        client_->Post("/files/v1/uploads", json{{"path", path}, {"size", 1}}.dump(), Bearer(token));
    EXPECT_EQ(session.status, 400);
  }
  EXPECT_EQ(client_->Post("/files/v1/o/" + Encode("covers/x.jpg"), "x", Bearer(token)).status, 200);
}

TEST_F(FilesSecurityTest, OneUserCannotReserveUnboundedUploads) {
  Start();
  const std::string token = SignIn(listener_);
  const std::string other = SignIn(stranger_);
  const auto start = [&](const std::string& caller, const std::string& name, uint64_t size) {
    return client_->Post("/files/v1/uploads",
                         json{{"path", "beats/" + name + ".mp3"}, {"size", size}}.dump(),
                         Bearer(caller));
  };
  // The quotas are worked out from the calls below. Two reservations of 200 MiB fit and a third is
  // refused. Then eight more 1-byte sessions fit, so ten open sessions, and the eleventh is
  // refused.
  constexpr uint64_t kMiB = uint64_t{1024} * 1024;
  // Declared sizes count, whether or not a byte was sent.
  ASSERT_EQ(start(token, "big1", 200 * kMiB).status, 200);
  ASSERT_EQ(start(token, "big2", 200 * kMiB).status, 200);
  HttpResponse over_bytes = start(token, "big3", 200 * kMiB);
  EXPECT_EQ(over_bytes.status, 429);
  EXPECT_EQ(over_bytes.Json()["code"], "resource-exhausted");
  for (int i = 0; i < 8; ++i) ASSERT_EQ(start(token, "s" + std::to_string(i), 1).status, 200);
  HttpResponse over_count = start(token, "s8", 1);
  EXPECT_EQ(over_count.status, 429);
  EXPECT_EQ(over_count.Json()["code"], "resource-exhausted");
  // Quotas are per user: another user still reserves 200 MiB.
  EXPECT_EQ(start(other, "theirs", 200 * kMiB).status, 200);
  // Over the size limit stays 413, whatever the quota.
  EXPECT_EQ(start(other, "huge", 201 * kMiB).status, 413);
}

TEST_F(FilesSecurityTest, RequestLogNamesPathsWithoutTheirSecrets) {
  Start();
  const std::string token = SignIn(listener_);
  const json song = SongOf(supported_);
  const std::string preview = TargetOf(song["previewURL"]);
  ASSERT_EQ(client_->Get(preview).status, 200);
  HttpResponse granted = AskGrant({{"url", song["songURL"]}}, Bearer(token));
  ASSERT_EQ(granted.status, 200) << granted.body;
  const std::string grant_target = TargetOf(granted.Json()["url"]);
  ASSERT_EQ(client_->Get(grant_target).status, 200);
  // Each logged path is expected without its query string.
  const std::string path = preview.substr(0, preview.find('?'));
  const std::string grant_path = grant_target.substr(0, grant_target.find('?'));
  // A line is written once its answer is out, which the client may see first.
  std::string log;
  // Polls the log up to 100 times, 20 ms apart, about two seconds in all, until the grant
  // request's line appears.
  for (int i = 0; i < 100 && log.find("GET " + grant_path + " 200") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    log = server_->Log();
  }
  EXPECT_NE(log.find("GET " + path + " 200"), std::string::npos) << log;
  EXPECT_NE(log.find("GET " + grant_path + " 200"), std::string::npos) << log;
  // Neither the token value nor the grant value may appear anywhere in the log.
  EXPECT_EQ(log.find(preview.substr(preview.find("token=") + 6)), std::string::npos);
  EXPECT_EQ(log.find(grant_target.substr(grant_target.find("grant=") + 6)), std::string::npos);
  // The parameter names must be absent too, so no query string was logged at all.
  EXPECT_EQ(log.find("token="), std::string::npos);
  EXPECT_EQ(log.find("grant="), std::string::npos);
}

}  // namespace
}  // namespace lyravine::testing
