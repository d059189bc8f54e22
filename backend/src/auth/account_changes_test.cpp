// Concurrent changes of one account: a change committed between another change's read and its
// commit must survive it. The interleaving is made exact by committing the concurrent change
// just before the commit of the change under test.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "auth/account_service.h"
#include "auth/auth_error.h"
#include "auth/caller_resolver.h"
#include "temp_dir.h"

namespace lyravine::auth {
namespace {

constexpr std::string_view kClientAddress = "198.51.100.1";

// The real store, with one hook that runs right before the next commit is handed to it.
class CommitInterleaver final : public docs::Database {
 public:
  explicit CommitInterleaver(docs::Database& store) : store_(store) {}

  void BeforeNextCommit(std::function<void()> hook) { hook_ = std::move(hook); }

  Result<docs::DocumentRead> Get(const ResourcePath& document) override {
    return store_.Get(document);
  }
  Result<std::vector<docs::DocumentRead>> GetAll(
      const std::vector<ResourcePath>& documents) override {
    return store_.GetAll(documents);
  }
  Result<std::vector<Document>> List(const ResourcePath& collection) override {
    return store_.List(collection);
  }
  Result<std::vector<Document>> RunQuery(const query::Query& query) override {
    return store_.RunQuery(query);
  }
  Result<int64_t> Count(const query::Query& query) override { return store_.Count(query); }
  void CommitGuardedAsync(std::vector<docs::Write> writes, docs::CommitGuard guard,
                          std::function<void(Result<docs::CommitResult>)> done) override {
    // std::exchange empties the hook before running it, so it fires for exactly one commit. The
    // concurrent change lands in the store before this commit is forwarded, so this commit sees a
    // record that changed after it was read.
    if (std::function<void()> hook = std::exchange(hook_, nullptr)) hook();
    store_.CommitGuardedAsync(std::move(writes), std::move(guard), std::move(done));
  }
  Result<docs::ListenId> Listen(const docs::ListenTarget& target,
                                docs::SnapshotCallback callback) override {
    return store_.Listen(target, std::move(callback));
  }
  void Unlisten(docs::ListenId id) override { store_.Unlisten(id); }
  void AddCommitObserver(docs::CommitObserver observer) override {
    store_.AddCommitObserver(std::move(observer));
  }
  void Shutdown() override { store_.Shutdown(); }

 private:
  // Not owned: the fixture declares store_ before interleaver_, so the store is destroyed after
  // the interleaver.
  docs::Database& store_;
  std::function<void()> hook_;
};

class AccountChangesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = std::move(docs::Database::Open({data_.path(), &clock_})).value();
    interleaver_ = std::make_unique<CommitInterleaver>(*store_);
    // Both services share one store, clock, signer and outbox. Only tested_ commits through the
    // interleaver, so the hook fires inside tested_'s operation, while other_ commits directly and
    // never triggers it.
    tested_ = std::make_unique<AccountService>(*interleaver_, clock_, signer_, hasher_, outbox_);
    other_ = std::make_unique<AccountService>(*store_, clock_, signer_, hasher_, outbox_);
  }
  void TearDown() override { store_->Shutdown(); }

  // Turns a sign-up or sign-in result into the Caller that its ID token resolves to as a bearer
  // token. On any failure it records a test failure and returns Caller::Nobody(), so the test goes
  // on without crashing.
  Caller CallerOf(const Result<Session>& session) {
    EXPECT_TRUE(session.ok()) << session.status().ToString();
    if (!session.ok()) return Caller::Nobody();
    Result<Caller> caller =
        MakeCallerResolver(signer_, *store_, clock_)("Bearer " + session->id_token);
    EXPECT_TRUE(caller.ok()) << caller.status().ToString();
    return caller.ok() ? *caller : Caller::Nobody();
  }
  // The code of the newest mail in the outbox.
  std::string VerificationCode() {
    std::filesystem::path newest;
    for (const auto& entry : std::filesystem::directory_iterator(data_.path() / "outbox")) {
      // Entries are compared by file name, so the newest mail is taken to be the one whose name
      // sorts last.
      if (newest.empty() || entry.path().filename() > newest.filename()) newest = entry.path();
    }
    std::ifstream file(newest);
    std::stringstream text;
    text << file.rdbuf();
    const std::string marker = "Your verification code: ";
    const std::size_t at = text.str().find(marker);
    // Returns "" when no mail carries the marker, including when the outbox is empty.
    return at == std::string::npos ? "" : text.str().substr(at + marker.size(), 43);
  }

  testing::TempDir data_;
  ManualClock clock_{1'800'000'000'000'000};
  TokenSigner signer_ = TokenSigner::Ephemeral();
  PasswordHasher hasher_{PasswordHashCost{1, 1}};
  // Mails land as files under the temporary directory, which VerificationCode reads back; the
  // callback ignores each mail.
  Outbox outbox_{data_.path() / "outbox", [](std::string_view) {}};
  std::unique_ptr<docs::Database> store_;
  std::unique_ptr<CommitInterleaver> interleaver_;
  std::unique_ptr<AccountService> tested_;  // commits through the interleaver
  std::unique_ptr<AccountService> other_;   // makes the concurrent change
};

TEST_F(AccountChangesTest, AChangeCommittedMeanwhileIsKept) {
  // Each change acts for the account `ann` and may move it to the e-mail `moved`.
  using Change = std::function<Status(const Caller& ann, const std::string& moved)>;
  const Change change_email = [&](const Caller& ann, const std::string& moved) {
    return other_->ChangeEmail(ann, moved).status();
  };
  struct Case {
    std::string name;
    Change change;         // under test
    Change meanwhile;      // lands between its read and its commit
    std::string password;  // the account's password afterwards
  };
  // In every case, ann ends up with the address `moved`. The last column is the password that must
  // work afterwards: the new one when either change sets it, and the sign-up password otherwise.
  const std::vector<Case> cases = {
      {"password change, e-mail changed meanwhile",
       [&](const Caller& ann, const std::string&) {
         return tested_->ChangePassword(ann, "another1").status();
       },
       change_email, "another1"},
      {"e-mail change, password changed meanwhile",
       [&](const Caller& ann, const std::string& moved) {
         return tested_->ChangeEmail(ann, moved).status();
       },
       [&](const Caller& ann, const std::string&) {
         return other_->ChangePassword(ann, "another1").status();
       },
       "another1"},
      {"verification of the old e-mail, e-mail changed meanwhile",
       [&](const Caller&, const std::string&) {
         // The code was mailed to ann's address before the concurrent e-mail change, so verifying
         // it must be refused as invalid-action-code. The lambda still returns Ok so that the
         // loop's checks run.
         Result<Account> verified = tested_->VerifyEmail(VerificationCode());
         EXPECT_EQ(SplitAuthError(verified.status())->code, "auth/invalid-action-code");
         return Status::Ok();
       },
       change_email, "secret1"},
  };
  // Each case signs up its own addresses, numbered by i, because accounts from earlier cases stay
  // in the store.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const std::string email = "ann" + std::to_string(i) + "@x.io";
    const std::string moved = "anna" + std::to_string(i) + "@x.io";
    const Caller ann = CallerOf(other_->SignUp(email, "secret1", kClientAddress));
    // Every case sends a verification mail, but only the third case uses the code; it goes to the
    // address held before the move.
    ASSERT_TRUE(other_->SendVerification(ann).ok());
    // The hook captures c, ann and moved by reference. It runs inside c.change's commit in this
    // same iteration, while all three are still alive.
    interleaver_->BeforeNextCommit([&] { ASSERT_TRUE(c.meanwhile(ann, moved).ok()); });
    ASSERT_TRUE(c.change(ann, moved).ok());
    // Signing in with the new address and the expected password shows that both changes survived,
    // whichever one committed first.
    Result<Session> signed_in = other_->SignIn(moved, c.password, kClientAddress);
    ASSERT_TRUE(signed_in.ok()) << signed_in.status().ToString();
    EXPECT_EQ(signed_in->account.email, moved);
    // Whichever change moved the account, the new address must be unverified.
    EXPECT_FALSE(signed_in->account.email_verified);
    // Succeeds only when the record of the old e-mail was deleted by the change that moved the
    // account away from it.
    EXPECT_TRUE(other_->SignUp(email, "secret1", kClientAddress).ok()) << "the old e-mail is free";
  }
}

TEST_F(AccountChangesTest, DeletionRemovesTheEMailChangedMeanwhile) {
  const Caller ann = CallerOf(other_->SignUp("ann@x.io", "secret1", kClientAddress));
  interleaver_->BeforeNextCommit([&] { ASSERT_TRUE(other_->ChangeEmail(ann, "anna@x.io").ok()); });
  ASSERT_TRUE(tested_->DeleteAccount(ann).ok());
  // Both addresses must be free again: the moved one through the retried deletion, the old one
  // through ChangeEmail.
  EXPECT_TRUE(other_->SignUp("anna@x.io", "secret1", kClientAddress).ok());
  EXPECT_TRUE(other_->SignUp("ann@x.io", "secret1", kClientAddress).ok());
}

}  // namespace
}  // namespace lyravine::auth
