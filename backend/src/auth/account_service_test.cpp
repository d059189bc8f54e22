/*
 * Exercises AccountService against the real document store in a temporary directory, with a manual
 * clock that the tests advance past throttle windows, the recent-login limit and the refresh
 * grace. Each test builds sessions through SignUp, SignIn or Refresh and turns their ID tokens
 * into Callers with MakeCallerResolver, so token resolution is checked along with the service.
 * Failures are compared by wire code through CodeOf rather than by Status code, because several
 * account errors share one Status code.
 */
#include "auth/account_service.h"

#include <gtest/gtest.h>

#include <memory>

#include "auth/auth_error.h"
#include "auth/caller_resolver.h"
#include "auth/testing/error_code.h"
#include "core/clock.h"
#include "temp_dir.h"

namespace lyravine::auth {
namespace {

using testing::CodeOf;

// Throttles count per client address, so tests use the second address to show that one address's
// limit leaves the other untouched.
constexpr std::string_view kAddress = "198.51.100.1";
constexpr std::string_view kOtherAddress = "203.0.113.9";

// The real store in a temporary directory, a cheap hash cost, and a clock the test moves.
class AccountServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The store gets the same manual clock as the service.
    database_ = std::move(docs::Database::Open({data_.path(), &clock_})).value();
    service_ = std::make_unique<AccountService>(*database_, clock_, signer_, hasher_, outbox_);
  }
  // Shuts the store down explicitly before the fixture's members are destroyed.
  void TearDown() override { database_->Shutdown(); }

  // Resolves the ID token as a request header "Bearer <token>" would be; on failure it records a
  // test failure and returns Caller::Nobody(), so the calling test carries on and fails on its own
  // checks.
  Caller CallerOf(const Session& session) {
    Result<Caller> caller =
        MakeCallerResolver(signer_, *database_, clock_)("Bearer " + session.id_token);
    EXPECT_TRUE(caller.ok()) << caller.status().ToString();
    return caller.ok() ? *caller : Caller::Nobody();
  }

  testing::TempDir data_;
  // Starts at a fixed instant in microseconds; tests move it with Advance and the kMicrosPer
  // constants.
  ManualClock clock_{1'800'000'000'000'000};
  TokenSigner signer_ = TokenSigner::Ephemeral();
  // A minimal hash cost keeps the many sign-ups and sign-ins of these tests fast.
  PasswordHasher hasher_{PasswordHashCost{1, 1}};
  // The outbox keeps its files under the temporary directory, and its callback ignores each
  // message it is handed.
  Outbox outbox_{data_.path() / "outbox", [](std::string_view) {}};
  std::unique_ptr<docs::Database> database_;
  std::unique_ptr<AccountService> service_;
};

TEST_F(AccountServiceTest, SignUpChecksEmailPasswordAndUniqueness) {
  Result<Session> first = service_->SignUp("Ann@Example.org", "secret1", kAddress);
  ASSERT_TRUE(first.ok()) << first.status().ToString();
  // The uid has 28 characters, and the stored e-mail is lower-cased.
  EXPECT_EQ(first->account.uid.size(), 28u);
  EXPECT_EQ(first->account.email, "ann@example.org");
  struct Case {
    std::string email, password, code;
  };
  for (const Case& c :
       std::vector<Case>{{"ANN@example.org", "secret1", "auth/email-already-in-use"},
                         {"no-at-sign", "secret1", "auth/invalid-email"},
                         {"a@nodot", "secret1", "auth/invalid-email"},
                         {"a/b@x.io", "secret1", "auth/invalid-email"},
                         {"b@x.io", "five5", "auth/weak-password"},
                         {"b@x.io", "", "auth/weak-password"}}) {
    EXPECT_EQ(CodeOf(service_->SignUp(c.email, c.password, kAddress).status()), c.code) << c.email;
  }
  // "ééééé€" is six characters but 13 bytes in UTF-8 (five two-byte é and a three-byte €), so it
  // passes only because length is counted in characters, while "five5" with five fails.
  EXPECT_TRUE(service_->SignUp("b@x.io", "ééééé€", kAddress).ok())
      << "six characters, not six bytes";
}

// An unknown e-mail and a wrong password give the same code, and sign-in matches the e-mail
// without regard to case.
TEST_F(AccountServiceTest, SignInDoesNotRevealWhetherTheEmailExists) {
  ASSERT_TRUE(service_->SignUp("ann@x.io", "secret1", kAddress).ok());
  EXPECT_EQ(CodeOf(service_->SignIn("ann@x.io", "wrong-1", kAddress).status()),
            "auth/invalid-credential");
  EXPECT_EQ(CodeOf(service_->SignIn("bob@x.io", "secret1", kAddress).status()),
            "auth/invalid-credential");
  EXPECT_TRUE(service_->SignIn("ANN@x.io", "secret1", kAddress).ok());
}

TEST_F(AccountServiceTest, WrongPasswordsSlowTheGuessingAddressButNotTheOwner) {
  ASSERT_TRUE(service_->SignUp("ann@x.io", "secret1", kAddress).ok());
  // Ten wrong passwords from kOtherAddress make that address wait; after that even the right
  // password is refused there, while the owner on kAddress still signs in.
  for (int i = 0; i < 10; ++i) {
    ASSERT_FALSE(service_->SignIn("ann@x.io", "wrong-1", kOtherAddress).ok());
  }
  EXPECT_EQ(CodeOf(service_->SignIn("ann@x.io", "secret1", kOtherAddress).status()),
            "auth/too-many-requests");
  EXPECT_TRUE(service_->SignIn("ann@x.io", "secret1", kAddress).ok());
  for (int i = 0; i < 10; ++i)
    ASSERT_FALSE(service_->SignIn("nobody@x.io", "wrong-1", kAddress).ok());
  EXPECT_EQ(CodeOf(service_->SignIn("nobody@x.io", "x-1234", kAddress).status()),
            "auth/too-many-requests")
      << "unknown addresses are throttled alike";
}

TEST_F(AccountServiceTest, SignUpsPerAddressAndVerificationMailsPerAccountAreLimited) {
  // Twenty sign-ups from one address at one instant pass and the twenty-first is refused; another
  // address is unaffected, and a minute later the first address may sign up again.
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(service_->SignUp("u" + std::to_string(i) + "@x.io", "secret1", kAddress).ok());
  }
  EXPECT_EQ(CodeOf(service_->SignUp("late@x.io", "secret1", kAddress).status()),
            "auth/too-many-requests");
  EXPECT_TRUE(service_->SignUp("elsewhere@x.io", "secret1", kOtherAddress).ok());
  clock_.Advance(kMicrosPerMinute);
  Result<Session> session = service_->SignUp("late@x.io", "secret1", kAddress);
  ASSERT_TRUE(session.ok()) << "a minute later";

  const Caller caller = CallerOf(*session);
  // Five verification mails pass at one instant and the sixth is refused; after an hour the
  // account may mail again, with a Caller taken from a refreshed session.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(service_->SendVerification(caller).ok());
  EXPECT_EQ(CodeOf(service_->SendVerification(caller)), "auth/too-many-requests");
  clock_.Advance(60 * kMicrosPerMinute);
  Result<Session> renewed = service_->Refresh(session->refresh_token);
  ASSERT_TRUE(renewed.ok());
  EXPECT_TRUE(service_->SendVerification(CallerOf(*renewed)).ok()) << "an hour later";
}

// Refresh hands out a different token and the old one is refused afterwards; SignOut makes the
// current token refused too, and SignOut of an unknown token still succeeds.
TEST_F(AccountServiceTest, RefreshRotatesTheTokenAndSignOutRevokesIt) {
  Result<Session> session = service_->SignUp("ann@x.io", "secret1", kAddress);
  ASSERT_TRUE(session.ok());
  Result<Session> refreshed = service_->Refresh(session->refresh_token);
  ASSERT_TRUE(refreshed.ok()) << refreshed.status().ToString();
  EXPECT_NE(refreshed->refresh_token, session->refresh_token);
  EXPECT_EQ(CodeOf(service_->Refresh(session->refresh_token).status()), "auth/user-token-expired");
  ASSERT_TRUE(service_->SignOut(refreshed->refresh_token).ok());
  EXPECT_EQ(CodeOf(service_->Refresh(refreshed->refresh_token).status()),
            "auth/user-token-expired");
  EXPECT_TRUE(service_->SignOut("nonsense").ok());
}

TEST_F(AccountServiceTest, ReusingARotatedTokenEndsEveryTokenOfItsSignIn) {
  struct Case {
    std::string name;
    std::size_t reused;  // index into the chain of tokens, the last being the current one
    int64_t after;       // time since the last rotation
    bool sign_in_survives;
  };
  // The chain holds three tokens: index 0 from sign-up, index 1 the one rotated last, index 2
  // current. Reusing index 0 ends the family; reusing index 1 at once is refused but leaves index
  // 2 working; 60 seconds later the same reuse ends the family, so the grace is shorter than that.
  const std::vector<Case> cases = {
      {"an older token", 0, 0, false},
      {"the token rotated last, at once", 1, 0, true},
      {"the token rotated last, after the grace", 1, 60 * kMicrosPerSecond, false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    Result<Session> first =
        service_->SignUp("case" + std::to_string(i) + "@x.io", "secret1", kAddress);
    ASSERT_TRUE(first.ok()) << first.status().ToString();
    std::vector<std::string> chain = {first->refresh_token};
    for (int step = 0; step < 2; ++step) {
      Result<Session> next = service_->Refresh(chain.back());
      ASSERT_TRUE(next.ok()) << next.status().ToString();
      chain.push_back(next->refresh_token);
    }
    // A second sign-in starts its own family, which must survive any reuse in the first.
    Result<Session> other = service_->SignIn(first->account.email, "secret1", kAddress);
    ASSERT_TRUE(other.ok());
    clock_.Advance(c.after);
    EXPECT_EQ(CodeOf(service_->Refresh(chain[c.reused]).status()), "auth/user-token-expired");
    Result<Session> current = service_->Refresh(chain.back());
    EXPECT_EQ(current.ok(), c.sign_in_survives) << current.status().ToString();
    EXPECT_TRUE(service_->Refresh(other->refresh_token).ok()) << "another sign-in stays";
  }
}

TEST_F(AccountServiceTest, SensitiveChangesNeedARecentSignIn) {
  Result<Session> session = service_->SignUp("ann@x.io", "secret1", kAddress);
  ASSERT_TRUE(session.ok());
  const Caller fresh = CallerOf(*session);
  // Exactly five minutes after sign-up, both Callers count as stale: the refreshed one keeps the
  // sign-up's auth_time, and the fresh one is refused as well, so a sign-in exactly five minutes
  // old is no longer recent.
  clock_.Advance(5 * kMicrosPerMinute);
  // A refreshed token keeps the original sign-in time.
  Result<Session> refreshed = service_->Refresh(session->refresh_token);
  ASSERT_TRUE(refreshed.ok());
  const Caller stale = CallerOf(*refreshed);
  EXPECT_EQ(CodeOf(service_->ChangePassword(stale, "another1").status()),
            "auth/requires-recent-login");
  EXPECT_EQ(CodeOf(service_->ChangeEmail(stale, "new@x.io").status()),
            "auth/requires-recent-login");
  EXPECT_EQ(CodeOf(service_->DeleteAccount(stale)), "auth/requires-recent-login");
  EXPECT_EQ(CodeOf(service_->ChangePassword(fresh, "another1").status()),
            "auth/requires-recent-login");

  // Reauthenticate gives a new auth_time, so the password change passes; it then revokes the
  // earlier refresh token, and the new password signs in.
  Result<Session> again = service_->Reauthenticate(stale, "secret1", kAddress);
  ASSERT_TRUE(again.ok()) << again.status().ToString();
  ASSERT_TRUE(service_->ChangePassword(CallerOf(*again), "another1").ok());
  EXPECT_EQ(CodeOf(service_->Refresh(refreshed->refresh_token).status()), "auth/user-token-expired")
      << "a password change revokes earlier refresh tokens";
  EXPECT_TRUE(service_->SignIn("ann@x.io", "another1", kAddress).ok());
}

TEST_F(AccountServiceTest, ChangeEmailFreesTheOldAddressAndDeleteFreesTheNew) {
  ASSERT_TRUE(service_->SignUp("bob@x.io", "secret1", kAddress).ok());
  Result<Session> ann = service_->SignUp("ann@x.io", "secret1", kAddress);
  ASSERT_TRUE(ann.ok());
  EXPECT_EQ(CodeOf(service_->ChangeEmail(CallerOf(*ann), "BOB@x.io").status()),
            "auth/email-already-in-use");
  Result<Session> changed = service_->ChangeEmail(CallerOf(*ann), "anna@x.io");
  ASSERT_TRUE(changed.ok()) << changed.status().ToString();
  // After the change the old address is free for a new account; after deletion the new one is free
  // too, and both the ID token and the refresh token answer user-token-expired.
  EXPECT_TRUE(service_->SignUp("ann@x.io", "secret1", kAddress).ok());
  ASSERT_TRUE(service_->DeleteAccount(CallerOf(*changed)).ok());
  EXPECT_EQ(
      CodeOf(
          MakeCallerResolver(signer_, *database_, clock_)("Bearer " + changed->id_token).status()),
      "auth/user-token-expired");
  EXPECT_EQ(CodeOf(service_->Refresh(changed->refresh_token).status()), "auth/user-token-expired");
  EXPECT_TRUE(service_->SignUp("anna@x.io", "secret1", kAddress).ok());
}

TEST_F(AccountServiceTest, DisabledAccountsCannotSignInOrUseTheirTokens) {
  Result<Session> session = service_->SignUp("ann@x.io", "secret1", kAddress);
  ASSERT_TRUE(session.ok());
  // Disabling answers user-disabled to sign-in, to resolving an ID token issued before, and to
  // refresh, rather than user-token-expired.
  ASSERT_TRUE(service_->SetDisabled(session->account.uid, true).ok());
  EXPECT_EQ(CodeOf(service_->SignIn("ann@x.io", "secret1", kAddress).status()),
            "auth/user-disabled");
  EXPECT_EQ(
      CodeOf(
          MakeCallerResolver(signer_, *database_, clock_)("Bearer " + session->id_token).status()),
      "auth/user-disabled");
  EXPECT_EQ(CodeOf(service_->Refresh(session->refresh_token).status()), "auth/user-disabled");
}

}  // namespace
}  // namespace lyravine::auth
