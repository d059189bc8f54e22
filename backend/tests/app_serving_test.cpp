/*
 * Runs the server with --app pointing at a temporary directory and checks over HTTP how it serves
 * static files: content types, HEAD, the precedence of the service's own routes, same-origin
 * calls, and a JSON 404 for any target that would leave the directory. SetUp builds each test's
 * directory with a secret file beside it and a symbolic link to that file inside, then starts a
 * server on it. A last test checks that a missing --app directory makes serve exit with 1.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "server_fixture.h"

namespace lyravine::testing {
namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& text) {
  // Parent directories come first, since files such as assets/index-abc123.js go into an empty
  // temporary directory.
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// <base>/app is the served directory; <base>/secret.txt must never be reachable, neither
// directly nor through the symbolic link app/leak.txt. app/ip tries to hide a route.
class AppServingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path app = base_.path() / "app";
    WriteFile(app / "index.html", "<!doctype html><title>Lyravine</title>");
    WriteFile(app / "assets" / "index-abc123.js", "console.log('app')");
    WriteFile(app / "ip", "not the address echo");
    WriteFile(base_.path() / "secret.txt", "TOP-SECRET");
    // The link's target lies outside app, so serving leak.txt would expose secret.txt; the refusal
    // test expects 404 for it.
    fs::create_symlink(base_.path() / "secret.txt", app / "leak.txt");
    server_ = std::make_unique<ServerProcess>(kServerBinary, data_.path(),
                                              std::vector<std::string>{"--app", app.string()});
    client_ = std::make_unique<HttpClient>(server_->port());
  }

  TempDir base_;
  TempDir data_;
  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<HttpClient> client_;
};

TEST_F(AppServingTest, ServesFilesWithTheirTypes) {
  struct Case {
    std::string target;
    std::string type;
    std::string body;
  };
  // "/" maps to index.html, and the query string plays no part in finding the file.
  const std::vector<Case> cases = {
      {"/", "text/html; charset=utf-8", "<!doctype html><title>Lyravine</title>"},
      {"/index.html?v=2", "text/html; charset=utf-8", "<!doctype html><title>Lyravine</title>"},
      {"/assets/index-abc123.js", "text/javascript; charset=utf-8", "console.log('app')"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    HttpResponse response = client_->Get(c.target);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.Header("content-type"), c.type);
    EXPECT_EQ(response.body, c.body);
  }
  // HEAD answers the same status and type as GET with an empty body.
  HttpResponse head = client_->Send(boost::beast::http::verb::head, "/", "", {});
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.Header("content-type"), "text/html; charset=utf-8");
  EXPECT_EQ(head.body, "");
  // Only GET and HEAD read files; the service's own routes come first.
  EXPECT_EQ(client_->Post("/index.html", "").status, 404);
  // The service's /ip route answers with the caller's address instead of the file app/ip, and the
  // documents route still answers JSON.
  EXPECT_EQ(client_->Get("/ip").body, "127.0.0.1");
  EXPECT_EQ(client_->Get("/v1/documents/users/nobody").Json()["exists"], false);
}

TEST_F(AppServingTest, PagesOfTheServersOwnOriginMayCallIt) {
  // A request whose Origin is the server's own address gets that origin allowed; another port on
  // the same host is another origin and gets 403, even for a static file.
  const std::string own = "http://127.0.0.1:" + std::to_string(server_->port());
  HttpResponse same = client_->Get("/v1/documents/users/nobody", {{"Origin", own}});
  EXPECT_EQ(same.status, 200);
  EXPECT_EQ(same.Header("access-control-allow-origin"), own);
  EXPECT_EQ(client_->Get("/", {{"Origin", "http://127.0.0.1:1"}}).status, 403);
}

TEST_F(AppServingTest, RefusesEverythingOutsideTheDirectory) {
  // Plain and percent-encoded dot segments in either case, encoded slashes and backslashes, the
  // outside link, a double slash, directories, a missing file and an encoded NUL must all end in
  // the same JSON 404.
  const std::vector<std::string> targets = {
      "/../secret.txt",     "/assets/../../secret.txt",
      "/%2e%2e/secret.txt", "/%2E%2E%2Fsecret.txt",
      "/..%2fsecret.txt",   "/assets/..%5c..%5csecret.txt",
      "/leak.txt",          "//secret.txt",
      "/assets/",           "/assets",
      "/missing.html",      "/index.html%00",
  };
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    // SendRaw sends the target as written, so the dots and escapes reach the server without being
    // normalized on the way.
    HttpResponse response =
        client_->SendRaw("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_EQ(response.status, 404);
    EXPECT_EQ(response.body.find("TOP-SECRET"), std::string::npos);
    // Every refusal is the service's JSON error and never a file body.
    EXPECT_EQ(response.Header("content-type"), "application/json");
  }
}

TEST(AppServingStartTest, MissingDirectoryStopsTheStart) {
  TempDir data;
  // An --app directory that does not exist makes serve exit with 1 instead of starting.
  EXPECT_EQ(
      RunToExit(kServerBinary, {"serve", "--data", data.path().string(), "--listen", "127.0.0.1:0",
                                "--app", (data.path() / "no-such-dir").string()}),
      1);
}

}  // namespace
}  // namespace lyravine::testing
