// A fixture for the listening-party callables: the real server with open access rules, so that a
// test can lay out parties, co-hosts, tickets and counters in any state with one commit (the
// callables act with service rights, and the rules have tests of their own), behind a trusted
// proxy on 127.0.0.1, so that many people can sign up, each from an address of their own.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "command_output.h"
#include "server_fixture.h"

namespace lyravine::testing {

// A party record as the creation form writes it, hosted by `host_uid`, with `changes` applied.
inline nlohmann::json NewPartyFields(const std::string& host_uid, const nlohmann::json& changes) {
  nlohmann::json fields = {{"title", "Night Drive"},
                           {"artistID", host_uid},
                           {"coHostIDs", nlohmann::json::array()},
                           {"status", "scheduled"},
                           {"partyDate", {{"$timestamp", 1767225600000000}}},
                           {"createdAt", {{"$timestamp", 1765000000000000}}},
                           {"trackIds", {"s1", "s2"}},
                           {"currentTrackIndex", 0},
                           {"trackStartedAt", nullptr},
                           {"playbackState", "idle"},
                           {"voiceEnabled", false},
                           {"voice", {{"provider", "agora"}, {"token", ""}}},
                           {"imageURL", ""},
                           {"promotionText", ""},
                           {"freeForAll", true},
                           {"peopleMax", 100},
                           {"price", 0},
                           {"purchaseCount", 0},
                           {"genre", "Pop"},
                           {"genre_lower", "pop"}};
  fields.update(changes);
  return fields;
}

class PartiesTest : public ::testing::Test {
 protected:
  using json = nlohmann::json;

  struct Person {
    std::string uid;
    std::string token;
  };

  void SetUp() override { Start(); }

  void Start() {
    client_.reset();
    server_ = std::make_unique<ServerProcess>(
        kServerBinary, data_.path(),
        std::vector<std::string>{"--open-rules", "--trusted-proxy", "127.0.0.1",
                                 "--password-hash-memory-mib", "8", "--password-hash-passes", "1"});
    client_ = std::make_unique<HttpClient>(server_->port());
  }

  static std::map<std::string, std::string> As(const Person& person) {
    return {{"Authorization", "Bearer " + person.token}};
  }

  // Signs up `name` from an address of its own and writes a user record with that name.
  Person SignUp(const std::string& name) {
    const HttpResponse signed_up = client_->Post(
        "/auth/v1/signUp", json{{"email", name + "@parties.test"}, {"password", "secret1"}}.dump(),
        {{"X-Forwarded-For", "198.51.100." + std::to_string(++sign_ups_)}});
    EXPECT_EQ(signed_up.status, 200) << signed_up.body;
    const Person person{signed_up.Json()["user"]["uid"], signed_up.Json()["idToken"]};
    CommitOk({{{"set", "users/" + person.uid},
               {"fields", {{"uid", person.uid}, {"name", name}, {"isArtist", false}}}}});
    return person;
  }

  // Calls `name` with {"data": data} as `caller`, or signed out for nullptr.
  HttpResponse Call(const std::string& name, const json& data, const Person* caller) {
    return client_->Post("/functions/europe-west3/" + name, json{{"data", data}}.dump(),
                         caller != nullptr ? As(*caller) : std::map<std::string, std::string>{});
  }

  static json PartyFields(const Person& host, const json& changes) {
    return NewPartyFields(host.uid, changes);
  }

  void CommitOk(const json& writes) {
    const HttpResponse committed = client_->Post("/v1/commit", json{{"writes", writes}}.dump());
    ASSERT_EQ(committed.status, 200) << writes.dump() << "\n" << committed.body;
  }

  // A document's fields; null when it does not exist.
  json Fields(const std::string& path) {
    const HttpResponse read = client_->Get("/v1/documents/" + path);
    EXPECT_EQ(read.status, 200) << read.body;
    const json document = read.Json();
    return document["exists"] ? document["fields"] : json(nullptr);
  }

  // The ids of a collection's documents.
  std::vector<std::string> Ids(const std::string& collection) {
    const HttpResponse listed = client_->Get("/v1/documents/" + collection);
    EXPECT_EQ(listed.status, 200) << listed.body;
    std::vector<std::string> ids;
    const json body = listed.Json();
    for (const json& document : body["documents"]) {
      const std::string path = document["path"];
      ids.push_back(path.substr(path.rfind('/') + 1));
    }
    return ids;
  }

  // A reserved record, read with service rights: the operator command needs the server
  // stopped, so the server starts again on the same data afterwards.
  json ServiceRecord(const std::string& path) {
    EXPECT_EQ(server_->Terminate(), 0) << server_->Log();
    const CommandOutput output =
        RunForOutput(kServerBinary, {"docs", "get", path, "--data", data_.path().string()});
    EXPECT_EQ(output.exit_code, 0) << output.out;
    Start();
    return json::parse(output.out);
  }

  // Waits, at most 10 s, until the triggers of every commit so far have run: they run one at a
  // time in commit order, so a user record made now has its library once they are done.
  void WaitForTriggers() {
    const std::string marker = "users/trigger-mark-" + std::to_string(++marks_);
    CommitOk({{{"set", marker}, {"fields", {{"name", "mark"}}}}});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Fields(marker).contains("libraryID")) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "triggers did not finish";
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  // The mails in the outbox, each as its whole text.
  std::vector<std::string> Mails() const {
    std::vector<std::string> mails;
    const std::filesystem::path outbox = data_.path() / "outbox";
    if (!std::filesystem::exists(outbox)) return mails;
    for (const auto& entry : std::filesystem::directory_iterator(outbox)) {
      if (entry.path().extension() != ".eml") continue;
      std::ifstream file(entry.path());
      std::stringstream text;
      text << file.rdbuf();
      mails.push_back(text.str());
    }
    return mails;
  }

  TempDir data_;
  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<HttpClient> client_;
  int sign_ups_ = 0;
  int marks_ = 0;
};

}  // namespace lyravine::testing
