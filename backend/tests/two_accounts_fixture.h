// A fixture for tests of what signed-in clients may do: the real server with its access rules,
// and two accounts, ann and bob, signed up through it.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "server_fixture.h"

namespace lyravine::testing {

class TwoAccountsTest : public ::testing::Test {
 protected:
  struct Session {
    std::string uid;
    std::string token;
    std::string email;
  };

  void SetUp() override {
    server_ = std::make_unique<ServerProcess>(kServerBinary, data_.path());
    client_ = std::make_unique<HttpClient>(server_->port());
    ann_ = SignUp("ann@x.io");
    bob_ = SignUp("bob@x.io");
  }

  Session SignUp(const std::string& email) {
    const HttpResponse response = client_->Post(
        "/auth/v1/signUp", nlohmann::json{{"email", email}, {"password", "secret1"}}.dump());
    EXPECT_EQ(response.status, 200) << response.body;
    const nlohmann::json session = response.Json();
    return {session["user"]["uid"], session["idToken"], email};
  }

  static std::map<std::string, std::string> As(const Session& session) {
    return {{"Authorization", "Bearer " + session.token}};
  }

  HttpResponse Commit(const nlohmann::json& writes,
                      const std::map<std::string, std::string>& headers) {
    return client_->Post("/v1/commit", nlohmann::json{{"writes", writes}}.dump(), headers);
  }

  // A notification from `sender` to `recipient`, as the send step writes it.
  static nlohmann::json Notification(const Session& sender, const Session& recipient,
                                     const std::string& id) {
    return {{"set", "users/" + recipient.uid + "/notifications/1/1/" + id},
            {"fields", {{"id", id}, {"senderUID", sender.uid}, {"tag", 1}, {"hasSeen", false}}}};
  }

  TempDir data_;
  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<HttpClient> client_;
  Session ann_;
  Session bob_;
};

}  // namespace lyravine::testing
