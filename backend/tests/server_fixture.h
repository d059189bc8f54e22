// A fixture that runs the real server on a free port with a fresh data directory, and small
// helpers for the JSON routes.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "http_client.h"
#include "server_process.h"
#include "temp_dir.h"

namespace lyravine::testing {

inline constexpr char kServerBinary[] = LYRAVINE_SERVER_PATH;

// The "path" of each document of a JSON list, in order.
inline std::vector<std::string> Paths(const nlohmann::json& documents) {
  std::vector<std::string> paths;
  for (const nlohmann::json& document : documents) paths.push_back(document["path"]);
  return paths;
}

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These tests exercise the engine over HTTP with made-up collections, so the access rules
    // are open; the rules have tests of their own.
    server_ = std::make_unique<ServerProcess>(kServerBinary, data_.path(),
                                              std::vector<std::string>{"--open-rules"});
    client_ = std::make_unique<HttpClient>(server_->port());
  }

  // POST /v1/commit with these writes; the whole response.
  HttpResponse Commit(const nlohmann::json& writes) {
    return client_->Post("/v1/commit", nlohmann::json{{"writes", writes}}.dump());
  }
  // Commits and expects success; returns {"version","commitTime"}.
  nlohmann::json CommitOk(const nlohmann::json& writes) {
    HttpResponse response = Commit(writes);
    EXPECT_EQ(response.status, 200) << response.body;
    return response.Json();
  }
  nlohmann::json GetDocument(const std::string& path) {
    HttpResponse response = client_->Get("/v1/documents/" + path);
    EXPECT_EQ(response.status, 200) << response.body;
    return response.Json();
  }
  // POST /v1/query with this query; the documents of the answer.
  nlohmann::json Query(const nlohmann::json& query) {
    HttpResponse response = client_->Post("/v1/query", nlohmann::json{{"query", query}}.dump());
    EXPECT_EQ(response.status, 200) << response.body;
    return response.Json()["documents"];
  }

  TempDir data_;
  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<HttpClient> client_;
};

}  // namespace lyravine::testing
