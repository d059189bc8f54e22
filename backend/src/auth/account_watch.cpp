/*
 * Keeps callbacks per account uid in a shared Watchers table that a database commit observer scans
 * on each commit. For each changed document in the accounts collection that has watchers,
 * ActiveAccount judges the document after the commit, and when it can no longer act each watcher
 * gets the reason. Subscriptions hold only a weak pointer to the table, so ending one after the
 * AccountWatch is gone does nothing, while the observer's shared pointer keeps the table alive for
 * as long as the database keeps the observer.
 */
#include "auth/account_watch.h"

#include <utility>
#include <vector>

#include "auth/account_records.h"

namespace lyravine::auth {

struct AccountWatch::Subscription::Watchers {
  std::mutex mutex;
  // Ids come from this counter, so several watches of one uid each keep their own entry.
  uint64_t next_id = 1;  // guarded by mutex
  std::unordered_map<std::string, std::unordered_map<uint64_t, OnRevoked>> by_uid;  // mutex

  // Calls the watchers of every account the commit made unable to act.
  void Notify(const docs::CommittedChanges& commit) {
    const ResourcePath accounts = AccountsCollection();
    for (const docs::ChangedDocument& change : commit.documents) {
      // Only documents directly in the accounts collection are account records; others are
      // skipped.
      if (change.path.Parent() != accounts) continue;
      // Callbacks are copied while locked and called after the lock is released; the continue
      // inside the block releases the lock on leaving it.
      std::vector<OnRevoked> callbacks;
      {
        std::lock_guard lock(mutex);
        const auto found = by_uid.find(change.path.id());
        if (found == by_uid.end()) continue;
        for (const auto& [id, callback] : found->second) callbacks.push_back(callback);
      }
      const Result<Account> active = ActiveAccount(change.after);
      if (active.ok()) continue;
      // Called without the lock, so that a callback may end its own subscription.
      for (const OnRevoked& callback : callbacks) callback(active.status());
    }
  }
};

// Ends this subscription first, then takes over the other's; zeroing the other's id and clearing
// its weak pointer makes its later Reset find no table and remove nothing.
AccountWatch::Subscription& AccountWatch::Subscription::operator=(Subscription&& other) noexcept {
  if (this == &other) return *this;
  Reset();
  watchers_ = std::move(other.watchers_);
  uid_ = std::move(other.uid_);
  id_ = std::exchange(other.id_, 0);
  other.watchers_.reset();
  return *this;
}

void AccountWatch::Subscription::Reset() {
  const std::shared_ptr<Watchers> watchers = watchers_.lock();
  // Cleared before locking, so a second Reset, or the destructor after Reset, returns at once.
  watchers_.reset();
  if (!watchers) return;
  std::lock_guard lock(watchers->mutex);
  const auto found = watchers->by_uid.find(uid_);
  if (found == watchers->by_uid.end()) return;
  found->second.erase(id_);
  // Drops a uid's map once its last watch ends, so by_uid does not grow with ended watches.
  if (found->second.empty()) watchers->by_uid.erase(found);
}

AccountWatch::AccountWatch(docs::Database& database)
    : database_(database), watchers_(std::make_shared<Subscription::Watchers>()) {
  // The observer captures a copy of the shared pointer rather than this, so it stays usable after
  // the AccountWatch is destroyed.
  database_.AddCommitObserver(
      [watchers = watchers_](const std::shared_ptr<const docs::CommittedChanges>& commit) {
        watchers->Notify(*commit);
      });
}

Result<AccountWatch::Subscription> AccountWatch::Watch(const std::string& uid,
                                                       OnRevoked on_revoked) {
  // Registered before the account is read; if the read fails or the account cannot act, the early
  // return destroys this subscription, whose Reset removes the registration again.
  Subscription subscription;
  {
    std::lock_guard lock(watchers_->mutex);
    subscription.id_ = watchers_->next_id++;
    watchers_->by_uid[uid].emplace(subscription.id_, std::move(on_revoked));
  }
  subscription.watchers_ = watchers_;
  subscription.uid_ = uid;
  LV_ASSIGN_OR_RETURN(docs::DocumentRead read, database_.Get(AccountPath(uid)));
  LV_RETURN_IF_ERROR(ActiveAccount(read.document).status());
  return subscription;
}

}  // namespace lyravine::auth
