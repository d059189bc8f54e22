// Listen sessions end with the account they act for: a deleted account's WebSocket is closed,
// and so is one whose ID token expires before the client sends a fresh one.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "account_client.h"
#include "auth/token_signer.h"
#include "server_fixture.h"
#include "ws_client.h"

namespace lyravine::testing {
namespace {

using nlohmann::json;

constexpr int kPolicyViolation = 1008;
constexpr auto kCloseWait = std::chrono::seconds(10);

json Listen(int id, const std::string& document) {
  return {{"type", "listen"}, {"id", id}, {"target", {{"document", document}}}};
}

class SessionRevocationTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    accounts_ = std::make_unique<AccountClient>(server_->port(), "");
  }

  // A signed-in session of a new account.
  json SignUp(const std::string& email) {
    return accounts_->CallOk("signUp", {{"email", email}, {"password", "secret1"}});
  }
  // A WebSocket acting for the holder of `id_token`, listening to songs/s1.
  std::unique_ptr<WsClient> ListenAs(const std::string& id_token) {
    auto ws = std::make_unique<WsClient>(server_->port());
    ws->SendJson({{"type", "auth"}, {"token", id_token}});
    ws->SendJson(Listen(1, "songs/s1"));
    EXPECT_EQ(ws->Receive()["type"], "snapshot");
    return ws;
  }
  // An ID token of the account, signed with the server's key, that expires in `seconds`.
  std::string TokenExpiringIn(const json& session, int64_t seconds) {
    Result<auth::TokenSigner> signer = auth::TokenSigner::OpenOrCreate(data_.path() / "keys");
    EXPECT_TRUE(signer.ok()) << signer.status().ToString();
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    return signer->Sign(
        {session["user"]["uid"], session["user"]["email"], false, now, now + seconds, now});
  }
  // Expects the next snapshot of songs/s1 on `ws` after a commit changes it.
  void ExpectStillListening(WsClient& ws, int plays) {
    CommitOk(json::array({{{"set", "songs/s1"}, {"fields", {{"plays", plays}}}}}));
    const json snapshot = ws.Receive();
    EXPECT_EQ(snapshot["type"], "snapshot") << snapshot;
    EXPECT_EQ(snapshot["document"]["fields"]["plays"], plays) << snapshot;
  }

  std::unique_ptr<AccountClient> accounts_;
};

TEST_F(SessionRevocationTest, DeletingTheAccountClosesItsSessions) {
  const json ann = SignUp("ann@x.io");
  const json bob = SignUp("bob@x.io");
  std::unique_ptr<WsClient> anns = ListenAs(ann["idToken"]);
  std::unique_ptr<WsClient> bobs = ListenAs(bob["idToken"]);
  accounts_->CallOk("deleteAccount", json::object(), ann["idToken"]);
  EXPECT_EQ(anns->WaitForClose(kCloseWait), kPolicyViolation);
  ExpectStillListening(*bobs, 1);
}

TEST_F(SessionRevocationTest, AnExpiredTokenClosesTheSessionUnlessAFreshOneCame) {
  const json ann = SignUp("ann@x.io");
  const std::string short_lived = TokenExpiringIn(ann, 2);
  std::unique_ptr<WsClient> stale = ListenAs(short_lived);
  std::unique_ptr<WsClient> renewed = ListenAs(short_lived);
  renewed->SendJson({{"type", "auth"}, {"token", ann["idToken"]}});
  EXPECT_EQ(stale->WaitForClose(kCloseWait), kPolicyViolation);
  ExpectStillListening(*renewed, 1);
}

}  // namespace
}  // namespace lyravine::testing
