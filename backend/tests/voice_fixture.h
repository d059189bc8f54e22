// A fixture for the voice relay: before the server starts, it writes with service rights what
// the relay trusts (accounts, live parties with their voice tokens, participant records) and
// signs ID tokens with the server's key; then it runs the real server with its access rules.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "auth/account_records.h"
#include "auth/token_signer.h"
#include "docs/database.h"
#include "docs/set_write.h"
#include "server_fixture.h"
#include "voice_client.h"

namespace lyravine::testing {

// Public, so that the cases of a table can reach it through a reference.
class VoiceTest : public ::testing::Test {
 public:
  static constexpr int kNormal = 1000;
  static constexpr int kPolicy = 1008;

  // One party as the start callable leaves it, changed by the case.
  struct Party {
    std::string id;
    std::string status = "live";
    bool voice_enabled = true;
    std::string host = "host";
    std::string token;  // "" for a fresh one
    int64_t expires_in_seconds = 12 * 3600;
    // Participant records: uid → canSpeak.
    std::map<std::string, bool> speakers;
  };

  // Writes the accounts `uids` and `parties`, then starts the server.
  void Start(const std::vector<std::string>& uids, const std::vector<Party>& parties) {
    Result<std::unique_ptr<docs::Database>> opened =
        docs::Database::Open(docs::DatabaseOptions{data_.path(), nullptr});
    ASSERT_TRUE(opened.ok()) << opened.status().ToString();
    std::vector<docs::Write> writes;
    const Timestamp now{NowSeconds() * 1'000'000};
    for (const std::string& uid : uids) {
      auth::Account account{.uid = uid, .email = uid + "@x.io", .created = now};
      writes.push_back(Set("__accounts/" + uid, auth::EncodeAccount(account)));
    }
    for (const Party& party : parties) {
      const std::string token = party.token.empty() ? "tok" + party.id : party.token;
      tokens_[party.id] = token;
      writes.push_back(Set("listeningParties/" + party.id,
                           Map{{"title", "Party " + party.id},
                               {"artistID", party.host},
                               {"status", party.status},
                               {"voiceEnabled", party.voice_enabled},
                               {"voice", Map{{"provider", "agora"}, {"token", token}}},
                               {"peopleMax", 100},
                               {"price", 0}}));
      writes.push_back(Set(
          "__partyVoice/" + party.id,
          Map{{"token", token},
              {"partyId", party.id},
              {"issuedAt", now},
              {"expiresAt", Timestamp{(NowSeconds() + party.expires_in_seconds) * 1'000'000}}}));
      for (const auto& [uid, can_speak] : party.speakers) {
        writes.push_back(Set("listeningParties/" + party.id + "/participants/" + uid,
                             Map{{"role", uid == party.host ? "artist" : "fan"},
                                 {"canSpeak", can_speak},
                                 {"handRaised", false},
                                 {"joinedAt", now}}));
      }
    }
    Result<docs::CommitResult> committed = (*opened)->Commit(std::move(writes));
    ASSERT_TRUE(committed.ok()) << committed.status().ToString();
    (*opened)->Shutdown();
    opened->reset();
    server_ = std::make_unique<ServerProcess>(kServerBinary, data_.path());
    client_ = std::make_unique<HttpClient>(server_->port());
  }

  // An ID token of `uid`, signed with the server's key, valid for `seconds`.
  std::string IdToken(const std::string& uid, int64_t seconds = 3600) {
    Result<auth::TokenSigner> signer = auth::TokenSigner::OpenOrCreate(data_.path() / "keys");
    EXPECT_TRUE(signer.ok()) << signer.status().ToString();
    const int64_t now = NowSeconds();
    return signer->Sign({uid, uid + "@x.io", false, now, now + seconds, now});
  }

  // A connection of `uid` joined to `party`, with its "joined" message checked.
  std::unique_ptr<VoiceClient> Joined(const std::string& uid, const std::string& party,
                                      int receive_buffer = 0) {
    auto client = std::make_unique<VoiceClient>(server_->port(), receive_buffer);
    const nlohmann::json joined = client->Join(IdToken(uid), party, tokens_[party]);
    EXPECT_EQ(joined["uid"], uid) << joined;
    return client;
  }

  // Updates `fields` of the document at `path` as `uid`, through the access rules.
  void UpdateAs(const std::string& uid, const std::string& path, const nlohmann::json& fields) {
    const HttpResponse answer = client_->Post(
        "/v1/commit", nlohmann::json{{"writes", {{{"update", path}, {"fields", fields}}}}}.dump(),
        {{"Authorization", "Bearer " + IdToken(uid)}});
    ASSERT_EQ(answer.status, 200) << answer.body;
  }

  static int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  }

  TempDir data_;
  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<HttpClient> client_;
  std::map<std::string, std::string> tokens_;  // party id → voice token

 private:
  static docs::Write Set(const std::string& path, Map fields) {
    Result<docs::Write> write = docs::SetWrite(path, std::move(fields));
    EXPECT_TRUE(write.ok()) << path;
    return write.ok() ? *std::move(write) : docs::Write{};
  }
};

}  // namespace lyravine::testing
