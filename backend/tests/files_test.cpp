// File storage over HTTP against the real server: uploads, downloads with tokens and ranges,
// resumable uploads across a dropped connection, the size limit, the write rules, and a crash
// in the middle of uploads.
#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "server_fixture.h"

namespace lyravine::testing {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Passed to --max-upload-mib; the size test uploads one byte more than this many MiB.
constexpr int kMaxUploadMib = 1;

// Each test gets its own server on a fresh data directory, with light password hashing so that
// sign-ups are quick.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(); }
  // Also reopens the same data_ after the server has been killed.
  void Start() {
    server_ = std::make_unique<ServerProcess>(
        kServerBinary, data_.path(),
        std::vector<std::string>{"--max-upload-mib", std::to_string(kMaxUploadMib),
                                 "--password-hash-memory-mib", "8", "--password-hash-passes", "1"});
    client_ = std::make_unique<HttpClient>(server_->port());
  }
  // Signs up a new user; its ID token.
  std::string SignUp(const std::string& email) {
    HttpResponse response =
        client_->Post("/auth/v1/signUp", json{{"email", email}, {"password", "secret1"}}.dump());
    EXPECT_EQ(response.status, 200) << response.body;
    // Keeps each user's uid by email, for building paths such as profileImages/<uid>.jpg.
    uids_[email] = response.Json()["user"]["uid"];
    return response.Json()["idToken"];
  }
  static std::map<std::string, std::string> Auth(const std::string& token) {
    // An empty token still sends the header "Bearer " with nothing after it; the anonymous upload
    // check relies on that being refused.
    return {{"Authorization", "Bearer " + token}};
  }
  // A simple, single-request upload, always labelled audio/mpeg.
  HttpResponse Upload(const std::string& token, const std::string& path, const std::string& bytes) {
    auto headers = Auth(token);
    headers["Content-Type"] = "audio/mpeg";
    return client_->Post("/files/v1/o/" + Encode(path), bytes, headers);
  }
  static std::string Encode(const std::string& path) {
    std::string out;
    for (char c : path) out += c == '/' ? std::string("%2F") : std::string(1, c);
    return out;
  }
  // The target part ("/files/v1/o/...?token=...") of a download address.
  static std::string TargetOf(const std::string& url) {
    return url.substr(url.find("/files/v1/o/"));
  }
  // Counts regular files at any depth, ignoring directories. recursive_directory_iterator throws
  // if the directory does not exist.
  std::size_t FilesUnder(const fs::path& directory) {
    std::size_t count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(directory)) {
      count += entry.is_regular_file();
    }
    return count;
  }

  TempDir data_;
  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<HttpClient> client_;
  std::map<std::string, std::string> uids_;
};

TEST_F(FilesTest, UploadDownloadRangesAndTokens) {
  const std::string token = SignUp("ann@x.io");
  const std::string path = "beats/abc.mp3";
  std::string bytes;
  // i*7 is cast to char, and since 7 is odd it runs through all 256 byte values, zero included,
  // every 256 bytes.
  for (int i = 0; i < 200000; ++i) bytes.push_back(static_cast<char>(i * 7));
  HttpResponse uploaded = Upload(token, path, bytes);
  ASSERT_EQ(uploaded.status, 200) << uploaded.body;
  const json object = uploaded.Json();
  EXPECT_EQ(object["path"], path);
  EXPECT_EQ(object["size"], bytes.size());
  EXPECT_EQ(object["contentType"], "audio/mpeg");
  // A SHA-256 digest in hex is 64 characters; the ETag below is the same digest in quotes.
  EXPECT_EQ(object["sha256"].get<std::string>().size(), 64u);
  const std::string target = TargetOf(object["downloadUrl"]);

  HttpResponse whole = client_->Get(target);
  ASSERT_EQ(whole.status, 200);
  EXPECT_EQ(whole.body, bytes);
  EXPECT_EQ(whole.Header("content-type"), "audio/mpeg");
  EXPECT_EQ(whole.Header("etag"), "\"" + object["sha256"].get<std::string>() + "\"");
  EXPECT_EQ(whole.Header("accept-ranges"), "bytes");

  // The range 100-199 is inclusive, 100 bytes, and Content-Range states the total, 200000.
  HttpResponse part = client_->Get(target, {{"Range", "bytes=100-199"}});
  ASSERT_EQ(part.status, 206);
  EXPECT_EQ(part.body, bytes.substr(100, 100));
  EXPECT_EQ(part.Header("content-range"), "bytes 100-199/200000");
  // A suffix range: the last 5 bytes.
  HttpResponse tail = client_->Get(target, {{"Range", "bytes=-5"}});
  EXPECT_EQ(tail.body, bytes.substr(bytes.size() - 5));
  HttpResponse bad = client_->Get(target, {{"Range", "bytes=200000-"}});
  EXPECT_EQ(bad.status, 416);
  EXPECT_EQ(bad.Header("content-range"), "bytes */200000");

  // Without the right token, an existing object looks like a missing one.
  const std::string bare = target.substr(0, target.find('?'));
  EXPECT_EQ(client_->Get(bare).status, 404);
  EXPECT_EQ(client_->Get(bare + "?token=AAAA").status, 404);
  EXPECT_EQ(client_->Get("/files/v1/o/none?token=AAAA").status, 404);

  // The uploader can ask for the address again; it is the same.
  HttpResponse address =
      client_->Post("/files/v1/downloadUrl", json{{"path", path}}.dump(), Auth(token));
  ASSERT_EQ(address.status, 200) << address.body;
  EXPECT_EQ(address.Json()["url"], object["downloadUrl"]);
}

TEST_F(FilesTest, OnlyTheUploaderOverwritesOrDeletes) {
  const std::string ann = SignUp("ann@x.io");
  const std::string bob = SignUp("bob@x.io");
  // Upload("") sends an empty bearer token, which counts as not signed in.
  EXPECT_EQ(Upload("", "merchImages/a", "x").status, 401);
  ASSERT_EQ(Upload(ann, "merchImages/a", "ann").status, 200);
  EXPECT_EQ(Upload(bob, "merchImages/a", "bob").status, 403);
  // A profileImages/<uid>.jpg path is writable only by the user with that uid.
  EXPECT_EQ(Upload(bob, "profileImages/" + uids_["ann@x.io"] + ".jpg", "x").status, 403);
  EXPECT_EQ(Upload(bob, "profileImages/" + uids_["bob@x.io"] + ".jpg", "x").status, 200);
  EXPECT_EQ(
      client_->Post("/files/v1/delete", json{{"path", "merchImages/a"}}.dump(), Auth(bob)).status,
      403);
  // The uploader may overwrite its own object, then deletes it by its download address instead of
  // its path.
  const json object = Upload(ann, "merchImages/a", "ann again").Json();
  HttpResponse deleted =
      client_->Post("/files/v1/delete", json{{"url", object["downloadUrl"]}}.dump(), Auth(ann));
  EXPECT_EQ(deleted.status, 200) << deleted.body;
  EXPECT_EQ(client_->Get(TargetOf(object["downloadUrl"])).status, 404);
}

TEST_F(FilesTest, TooLargeLeavesNothing) {
  const std::string token = SignUp("ann@x.io");
  // 1 MiB + 1 byte, just over the limit.
  const std::string big(kMaxUploadMib * 1024 * 1024 + 1, 'x');
  HttpResponse refused = Upload(token, "beats/one.mp3", big);
  EXPECT_EQ(refused.status, 413);
  EXPECT_EQ(refused.Json()["code"], "resource-exhausted");
  // A resumable session is refused up front from its declared size alone.
  HttpResponse session =
      client_->Post("/files/v1/uploads",
                    json{{"path", "beats/two.mp3"}, {"size", big.size()}}.dump(), Auth(token));
  EXPECT_EQ(session.status, 413);
  // Neither refusal left any file under the object store.
  EXPECT_EQ(FilesUnder(data_.path() / "objects"), 0u);
}

// Sends the headers of a chunk and half of its body, then closes the connection.
void SendHalfAChunk(uint16_t port, const std::string& target, const std::string& token,
                    const std::string& chunk) {
  boost::asio::io_context io;
  boost::asio::ip::tcp::socket socket(io);
  socket.connect({boost::asio::ip::make_address("127.0.0.1"), port});
  // Declares the whole chunk's Content-Length but writes only its first half before closing, so
  // the server sees a body cut short.
  const std::string head = "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                           "Authorization: Bearer " + token +
                           "\r\nContent-Length: " + std::to_string(chunk.size()) + "\r\n\r\n";
  boost::asio::write(socket, boost::asio::buffer(head + chunk.substr(0, chunk.size() / 2)));
  socket.close();
}

TEST_F(FilesTest, ResumableUploadResumesAfterADroppedConnection) {
  const std::string token = SignUp("ann@x.io");
  std::string bytes;
  // 300000 bytes, uploaded as a 100000-byte chunk, then a half-sent chunk, then the rest.
  for (int i = 0; i < 300000; ++i) bytes.push_back(static_cast<char>('a' + i % 26));
  HttpResponse started = client_->Post(
      "/files/v1/uploads",
      json{{"path", "previews/long.wav"}, {"contentType", "audio/wav"}, {"size", bytes.size()}}
          .dump(),
      Auth(token));
  ASSERT_EQ(started.status, 200) << started.body;
  const std::string session = "/files/v1/uploads/" + started.Json()["uploadId"].get<std::string>();
  ASSERT_EQ(client_->Post(session + "?offset=0", bytes.substr(0, 100000), Auth(token)).status, 200);
  SendHalfAChunk(server_->port(), session + "?offset=100000", token, bytes.substr(100000, 100000));

  HttpResponse progress = client_->Get(session, Auth(token));
  ASSERT_EQ(progress.status, 200) << progress.body;
  // Only the first whole chunk counts; the 50000 bytes of the dropped chunk are not kept as
  // received.
  const uint64_t received = progress.Json()["received"];
  EXPECT_EQ(received, 100000u);
  // Resumes at the reported offset with all the remaining 200000 bytes in one request, which
  // completes the upload.
  HttpResponse done = client_->Post(session + "?offset=" + std::to_string(received),
                                    bytes.substr(received), Auth(token));
  ASSERT_EQ(done.status, 200) << done.body;
  EXPECT_EQ(done.Json()["done"], true);
  const json object = done.Json()["object"];
  EXPECT_EQ(object["size"], bytes.size());
  EXPECT_EQ(client_->Get(TargetOf(object["downloadUrl"])).body, bytes);
}

TEST_F(FilesTest, KilledDuringUploadsKeepsMetadataAndBytesInAgreement) {
  const std::string token = SignUp("ann@x.io");
  // A second connection keeps uploading while the server is killed.
  std::thread writer([port = server_->port(), token] {
    HttpClient client(port);
    for (int i = 0; i < 200; ++i) {
      try {
        client.Post("/files/v1/o/merchImages%2Fcrash" + std::to_string(i % 10),
                    std::string(50000 + i, static_cast<char>('a' + i % 26)),
                    {{"Authorization", "Bearer " + token}});
      } catch (const std::exception&) {
        // A failed request means the server was killed, which ends the writer.
        return;  // the server is gone
      }
    }
  });
  // Lets some uploads complete and others be in progress when the server is killed.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  server_->Kill();
  writer.join();
  server_.reset();

  // Every listed object serves exactly the bytes of one of the uploads to its path.
  ASSERT_EQ(RunToExit(kServerBinary, {"files", "ls", "--data", data_.path().string()}), 0);
  Start();
  for (int i = 0; i < 10; ++i) {
    const std::string path = "merchImages/crash" + std::to_string(i);
    HttpResponse address = client_->Post("/files/v1/downloadUrl", json{{"path", path}}.dump(),
                                         {{"Authorization", "Bearer " + token}});
    // A path none of whose uploads completed before the kill may be missing.
    if (address.status == 404) continue;
    ASSERT_EQ(address.status, 200) << address.body;
    HttpResponse body = client_->Get(TargetOf(address.Json()["url"]));
    ASSERT_EQ(body.status, 200);
    bool matches = false;
    // Uploads to path i are those with j = i, i+10, …, below 200; the served bytes must equal one
    // of them whole.
    for (int j = i; j < 200; j += 10) {
      matches |= body.body == std::string(50000 + j, static_cast<char>('a' + j % 26));
    }
    EXPECT_TRUE(matches) << path;
  }
  // After the restart, no temporary upload file is left under objects/tmp.
  EXPECT_EQ(FilesUnder(data_.path() / "objects" / "tmp"), 0u);
}

}  // namespace
}  // namespace lyravine::testing
