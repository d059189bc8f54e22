// Requests that name another host are refused (DNS rebinding against a local service), against
// the real server.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "server_fixture.h"
#include "ws_client.h"

namespace lyravine::testing {
namespace {

using nlohmann::json;

// Starts its own server rather than using ServerTest, so it can pass flags: open rules, one
// allowed host and a public URL whose host, files.example:8080, must be answered as well.
class HostHeaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<ServerProcess>(
        kServerBinary, data_.path(),
        std::vector<std::string>{"--open-rules", "--allowed-host", "Music.Example", "--public-url",
                                 "http://files.example:8080"});
    client_ = std::make_unique<HttpClient>(server_->port());
    // Kept as text so the cases can append the server's real port to a host name.
    port_ = std::to_string(server_->port());
  }

  TempDir data_;
  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<HttpClient> client_;
  std::string port_;
};

TEST_F(HostHeaderTest, OnlyLoopbackAndConfiguredHostsAreAnswered) {
  struct Case {
    std::string host;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"127.0.0.1", true},
      {"127.0.0.1:" + port_, true},
      {"localhost:" + port_, true},
      {"LocalHost", true},
      {"[::1]:" + port_, true},
      {"[::1]", true},
      {"music.example", true},
      {"MUSIC.example:443", true},
      {"files.example:8080", true},
      {"evil.example", false},
      {"evil.example:" + port_, false},
      {"127.0.0.1.evil.example:" + port_, false},
      {"localhost.evil.example", false},
      {"music.example.evil.example", false},
      {"127.0.0.2", false},
      {"::1", false},
      {"127.0.0.1:http", false},
      {"[::1", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("Host: " + c.host);
    const HttpResponse health = client_->Get("/healthz", {{"Host", c.host}});
    if (c.allowed) {
      EXPECT_EQ(health.status, 200) << health.body;
      continue;
    }
    // A refused host gets 421 with a permission-denied code instead of a normal answer.
    EXPECT_EQ(health.status, 421) << health.body;
    EXPECT_EQ(health.Json()["code"], "permission-denied");
    // Nothing is carried out, a commit included, and a preflight learns nothing either.
    const HttpResponse commit = client_->Post(
        "/v1/commit", R"({"writes":[{"set":"people/p1","fields":{"n":1}}]})", {{"Host", c.host}});
    EXPECT_EQ(commit.status, 421);
    // The preflight carries an allowed origin, so its 421 and missing allow-methods header come
    // from the host check alone.
    const HttpResponse preflight =
        client_->Send(boost::beast::http::verb::options, "/v1/commit", "",
                      {{"Host", c.host}, {"Origin", "lyravine://app"}});
    EXPECT_EQ(preflight.status, 421);
    EXPECT_EQ(preflight.Header("access-control-allow-methods"), "");
  }
  // Read with the client's own host: had any refused commit run, people/p1 would exist.
  const HttpResponse stored = client_->Get("/v1/documents/people/p1");
  EXPECT_EQ(stored.Json()["exists"], false);
}

TEST_F(HostHeaderTest, RequestsWithoutHostAreRefused) {
  // HTTP/1.0 allows leaving out Host, and the raw request guarantees that none is added.
  const HttpResponse response = client_->SendRaw("GET /healthz HTTP/1.0\r\n\r\n");
  EXPECT_EQ(response.status, 421);
}

TEST_F(HostHeaderTest, WebSocketsOfAnotherHostAreRefused) {
  EXPECT_EQ(WebSocketHandshakeStatus(server_->port(), "/v1/listen", {{"Host", "evil.example"}}),
            421);
  EXPECT_EQ(
      WebSocketHandshakeStatus(server_->port(), "/v1/listen",
                               {{"Host", "evil.example:" + port_}, {"Origin", "lyravine://app"}}),
      421);
  // A handshake from an allowed host must also give a working subscription, shown by the snapshot
  // answer to a listen.
  WsClient allowed(server_->port(), "/v1/listen", {{"Host", "localhost:" + port_}});
  allowed.SendJson({{"type", "listen"}, {"id", 1}, {"target", {{"document", "people/p1"}}}});
  EXPECT_EQ(allowed.Receive()["type"], "snapshot");
}

}  // namespace
}  // namespace lyravine::testing
