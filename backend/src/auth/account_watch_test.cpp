/*
 * Runs AccountWatch against a real store, with accounts changed through AccountService. Callbacks
 * run on the database's writer thread, so Reasons gathers their codes under a mutex and the test
 * thread waits on a condition variable with a timeout. Each test declares its Reasons before the
 * subscriptions, so the subscriptions, whose callbacks hold a pointer to it, end first.
 */
#include "auth/account_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>

#include "auth/account_service.h"
#include "auth/auth_error.h"
#include "temp_dir.h"

namespace lyravine::auth {
namespace {

// The reasons a watch reported, for the test thread to wait on.
class Reasons {
 public:
  AccountWatch::OnRevoked Callback() {
    return [this](const Status& reason) {
      std::lock_guard lock(mutex_);
      // Every reason a watch reports is an account error, so SplitAuthError yields a value here.
      codes_.push_back(SplitAuthError(reason)->code);
      changed_.notify_all();
    };
  }
  // The reasons once there are `count`, or those there are after a few seconds.
  std::vector<std::string> Wait(std::size_t count) {
    std::unique_lock lock(mutex_);
    // With count 0 this returns at once with whatever has arrived.
    changed_.wait_for(lock, std::chrono::seconds(5), [&] { return codes_.size() >= count; });
    return codes_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> codes_;
};

class AccountWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    database_ = std::move(docs::Database::Open({data_.path(), &clock_})).value();
    service_ = std::make_unique<AccountService>(*database_, clock_, signer_, hasher_, outbox_);
    watch_ = std::make_unique<AccountWatch>(*database_);
  }
  void TearDown() override { database_->Shutdown(); }

  std::string NewAccount(const std::string& email) {
    Result<Account> account = service_->CreateAccount(email, "secret1");
    EXPECT_TRUE(account.ok()) << account.status().ToString();
    // On failure the test is already marked failed, and an empty uid is returned.
    return account.ok() ? account->uid : "";
  }

  testing::TempDir data_;
  ManualClock clock_{1'800'000'000'000'000};
  TokenSigner signer_ = TokenSigner::Ephemeral();
  PasswordHasher hasher_{PasswordHashCost{1, 1}};
  Outbox outbox_{data_.path() / "outbox", [](std::string_view) {}};
  std::unique_ptr<docs::Database> database_;
  std::unique_ptr<AccountService> service_;
  std::unique_ptr<AccountWatch> watch_;
};

TEST_F(AccountWatchTest, ReportsDeletionAndDisablingOfTheWatchedAccountOnly) {
  const std::string ann = NewAccount("ann@x.io");
  const std::string bob = NewAccount("bob@x.io");
  Reasons reasons;
  Result<AccountWatch::Subscription> first = watch_->Watch(ann, reasons.Callback());
  Result<AccountWatch::Subscription> second = watch_->Watch(bob, reasons.Callback());
  ASSERT_TRUE(first.ok() && second.ok());
  // Committing a change to bob that leaves it able to act must call no callback, so the first
  // reason heard is ann's.
  ASSERT_TRUE(service_->SetDisabled(bob, false).ok()) << "a change that leaves it able to act";
  ASSERT_TRUE(service_->SetDisabled(ann, true).ok());
  EXPECT_EQ(reasons.Wait(1), std::vector<std::string>{"auth/user-disabled"});
  ASSERT_TRUE(service_->RemoveAccount(bob).ok());
  // Deletion is reported as user-token-expired, disabling as user-disabled.
  EXPECT_EQ(reasons.Wait(2),
            (std::vector<std::string>{"auth/user-disabled", "auth/user-token-expired"}));
}

TEST_F(AccountWatchTest, RefusesAnAccountThatCannotActAlready) {
  const std::string ann = NewAccount("ann@x.io");
  ASSERT_TRUE(service_->RemoveAccount(ann).ok());
  Reasons reasons;
  // Watch answers the deleted account's reason instead of a subscription; the registration it made
  // is removed with the discarded subscription.
  Result<AccountWatch::Subscription> watch = watch_->Watch(ann, reasons.Callback());
  ASSERT_FALSE(watch.ok());
  EXPECT_EQ(SplitAuthError(watch.status())->code, "auth/user-token-expired");
}

TEST_F(AccountWatchTest, AnEndedSubscriptionHearsNothing) {
  const std::string ann = NewAccount("ann@x.io");
  Reasons ended;
  Reasons kept;
  Result<AccountWatch::Subscription> watch = watch_->Watch(ann, ended.Callback());
  Result<AccountWatch::Subscription> other = watch_->Watch(ann, kept.Callback());
  ASSERT_TRUE(watch.ok() && other.ok());
  // Ending one watch of a uid leaves the other watch of that uid in place.
  watch->Reset();
  ASSERT_TRUE(service_->RemoveAccount(ann).ok());
  EXPECT_EQ(kept.Wait(1).size(), 1u);
  EXPECT_TRUE(ended.Wait(0).empty());
}

}  // namespace
}  // namespace lyravine::auth
