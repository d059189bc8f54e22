// Abuse of the account routes from the outside, against the real server: guessing passwords,
// mass sign-ups, verification mails to a stranger's address, and replayed refresh tokens.
// Clients are told apart by the address a trusted proxy (127.0.0.1) reports for them.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "account_client.h"
#include "server_process.h"
#include "temp_dir.h"

namespace lyravine::testing {
namespace {

using nlohmann::json;

// The path of the server executable, taken from the LYRAVINE_SERVER_PATH macro, which must be
// defined when this file is compiled.
inline constexpr char kServerBinary[] = LYRAVINE_SERVER_PATH;
constexpr char kOwnerAddress[] = "198.51.100.7";
constexpr char kAttackerAddress[] = "203.0.113.5";

class AccountAbuseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets a fresh server on an empty data directory, so limits and the outbox start
    // from zero; the password hash runs with 1 MiB and 1 pass to keep the many sign-ups and
    // sign-ins cheap, since these tests count refusals and not hash cost.
    server_ = std::make_unique<ServerProcess>(
        kServerBinary, data_.path(),
        std::vector<std::string>{"--trusted-proxy", "127.0.0.1", "--password-hash-memory-mib", "1",
                                 "--password-hash-passes", "1"});
  }
  // A client whose requests claim `address` through the forwarded header; every limit below is
  // counted by that claimed address.
  AccountClient At(const std::string& address) { return AccountClient(server_->port(), address); }
  // Counts the entries the server wrote under <data>/outbox, one per sent mail; a missing
  // directory means no mail was sent yet.
  std::size_t MailsInOutbox() {
    const std::filesystem::path outbox = data_.path() / "outbox";
    if (!std::filesystem::exists(outbox)) return 0;
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(outbox),
                                                  std::filesystem::directory_iterator()));
  }

  TempDir data_;
  std::unique_ptr<ServerProcess> server_;
};

TEST_F(AccountAbuseTest, GuessingFromOneAddressNeverLocksTheOwnerOut) {
  AccountClient owner = At(kOwnerAddress);
  AccountClient attacker = At(kAttackerAddress);
  owner.CallOk("signUp", {{"email", "ann@x.io"}, {"password", "secret1"}});
  // Ten wrong passwords from one address; the limit may start refusing before the tenth, so either
  // code is accepted here.
  for (int i = 0; i < 10; ++i) {
    const std::string code = attacker.CodeOf(
        "signIn", {{"email", "ann@x.io"}, {"password", "guess-" + std::to_string(i)}});
    EXPECT_TRUE(code == "auth/invalid-credential" || code == "auth/too-many-requests") << code;
  }
  // Once limited, the guessing address is refused even with the right password, so the answer no
  // longer tells a right guess from a wrong one.
  EXPECT_EQ(attacker.CodeOf("signIn", {{"email", "ann@x.io"}, {"password", "secret1"}}),
            "auth/too-many-requests")
      << "the guessing address waits, even with the right password";
  // An empty code means 200: the owner's address is counted apart, so the guessing never locks the
  // account itself.
  EXPECT_EQ(owner.CodeOf("signIn", {{"email", "ann@x.io"}, {"password", "secret1"}}), "");
}

TEST_F(AccountAbuseTest, SignUpsFromOneAddressAreLimited) {
  AccountClient mass = At(kAttackerAddress);
  // Twenty sign-ups pass and the twenty-first from the same address gets 429
  // auth/too-many-requests; right after, another address can still sign up, so the count is per
  // address and not global.
  for (int i = 0; i < 20; ++i) {
    mass.CallOk("signUp",
                {{"email", "bot" + std::to_string(i) + "@x.io"}, {"password", "secret1"}});
  }
  const HttpResponse refused =
      mass.Call("signUp", {{"email", "bot20@x.io"}, {"password", "secret1"}});
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(refused.Json()["code"], "auth/too-many-requests");
  At(kOwnerAddress).CallOk("signUp", {{"email", "ann@x.io"}, {"password", "secret1"}});
}

TEST_F(AccountAbuseTest, VerificationMailsToAStrangersAddressAreLimited) {
  AccountClient attacker = At(kAttackerAddress);
  const json session =
      attacker.CallOk("signUp", {{"email", "mallory@x.io"}, {"password", "secret1"}});
  const json moved =
      attacker.CallOk("changeEmail", {{"email", "stranger@x.io"}}, session["idToken"]);
  // Five sends pass and the sixth is refused; an outbox count of exactly 5 shows the refused call
  // wrote no mail.
  for (int i = 0; i < 5; ++i) attacker.CallOk("sendVerification", json::object(), moved["idToken"]);
  EXPECT_EQ(attacker.CodeOf("sendVerification", json::object(), moved["idToken"]),
            "auth/too-many-requests");
  EXPECT_EQ(MailsInOutbox(), 5u);
}

TEST_F(AccountAbuseTest, AReplayedRefreshTokenEndsEveryTokenOfItsSignIn) {
  AccountClient client = At(kOwnerAddress);
  client.CallOk("signUp", {{"email", "ann@x.io"}, {"password", "secret1"}});
  // Two separate sign-ins of one account: `stolen` is replayed below, while `other` is left
  // untouched as the control.
  const json stolen = client.CallOk("signIn", {{"email", "ann@x.io"}, {"password", "secret1"}});
  const json other = client.CallOk("signIn", {{"email", "ann@x.io"}, {"password", "secret1"}});
  // Each refresh returns a new refresh token, building the chain stolen, first, second; presenting
  // `stolen` again is a replay that ends the whole chain, while `other` keeps working.
  const json first = client.CallOk("refresh", {{"refreshToken", stolen["refreshToken"]}});
  const json second = client.CallOk("refresh", {{"refreshToken", first["refreshToken"]}});
  EXPECT_EQ(client.CodeOf("refresh", {{"refreshToken", stolen["refreshToken"]}}),
            "auth/user-token-expired");
  EXPECT_EQ(client.CodeOf("refresh", {{"refreshToken", second["refreshToken"]}}),
            "auth/user-token-expired")
      << "the newest token of the replayed sign-in is revoked too";
  EXPECT_EQ(client.CodeOf("refresh", {{"refreshToken", other["refreshToken"]}}), "")
      << "another sign-in of the account is not";
}

}  // namespace
}  // namespace lyravine::testing
