// A fixture for the Inner Circle against the real server with its access rules: an artist and
// premium fans who sign up (each from an address of their own, behind a trusted proxy on
// 127.0.0.1), and the records only the service writes (support records, a vote, a post), laid
// out before the rules go on: the server first runs with open rules for that, then again on the
// same data with the rules.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server_fixture.h"

namespace lyravine::testing {

// The system clock in microseconds since the epoch, as timestamps carry it.
inline int64_t NowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

class InnerCircleTest : public ::testing::Test {
 protected:
  using json = nlohmann::json;

  struct Person {
    std::string uid;
    Headers auth;
  };

  void SetUp() override { Start(/*open_rules=*/true); }

  void Start(bool open_rules) {
    client_.reset();
    server_.reset();
    std::vector<std::string> args = {
        "--trusted-proxy",        "127.0.0.1", "--password-hash-memory-mib", "8",
        "--password-hash-passes", "1"};
    if (open_rules) args.emplace_back("--open-rules");
    server_ = std::make_unique<ServerProcess>(kServerBinary, data_.path(), args);
    client_ = std::make_unique<HttpClient>(server_->port());
  }

  // The same data, now behind the access rules.
  void CloseRules() {
    ASSERT_EQ(server_->Terminate(), 0) << server_->Log();
    Start(/*open_rules=*/false);
  }

  Person SignUp(const std::string& name) {
    const HttpResponse response = client_->Post(
        "/auth/v1/signUp", json{{"email", name + "@circle.test"}, {"password", "secret1"}}.dump(),
        {{"X-Forwarded-For", "198.51.100." + std::to_string(++sign_ups_)}});
    EXPECT_EQ(response.status, 200) << response.body;
    const json session = response.Json();
    return {session["user"]["uid"], Bearer(session["idToken"].get<std::string>())};
  }

  // The artist and `count` premium fans of theirs, with their support records.
  void SignUpCircle(int count) {
    artist_ = SignUp("artist");
    json writes = json::array();
    for (int i = 0; i < count; ++i) {
      fans_.push_back(SignUp("fan" + std::to_string(i)));
      writes.push_back(
          {{"set", "users/" + artist_.uid + "/fans/" + fans_.back().uid},
           {"fields", {{"tier", "premium"}, {"became_at", {{"$timestamp", 1765000000000000}}}}}});
    }
    CommitOk(writes);
  }

  HttpResponse Commit(const json& writes, const Headers& headers = {}) {
    return client_->Post("/v1/commit", json{{"writes", writes}}.dump(), headers);
  }
  void CommitOk(const json& writes, const Headers& headers = {}) {
    const HttpResponse response = Commit(writes, headers);
    ASSERT_EQ(response.status, 200) << writes.dump() << "\n" << response.body;
  }

  // A document as `headers` may read it ({"exists", "version", "fields"}).
  json Read(const std::string& path, const Headers& headers) {
    const HttpResponse response = client_->Get("/v1/documents/" + path, headers);
    EXPECT_EQ(response.status, 200) << response.body;
    return response.Json();
  }

  TempDir data_;
  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<HttpClient> client_;
  Person artist_;
  std::vector<Person> fans_;
  int sign_ups_ = 0;
};

}  // namespace lyravine::testing
