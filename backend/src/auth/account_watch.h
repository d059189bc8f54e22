// Tells the holders of long-lived sessions (listen WebSockets) when the account they act for
// can no longer act: deleted or disabled. It observes every durable commit, so a change made
// by any writer of the account records counts, whichever route or tool made it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "core/status.h"
#include "docs/database.h"

namespace lyravine::auth {

class AccountWatch {
 public:
  // Receives why the account can no longer act: "auth/user-token-expired" when it was deleted,
  // "auth/user-disabled". Runs on the database's writer thread, so it must not block.
  using OnRevoked = std::function<void(const Status& reason)>;

  // One watched account; ends when destroyed, after which no callback of it starts.
  class Subscription {
   public:
    Subscription() = default;
    ~Subscription() { Reset(); }
    Subscription(Subscription&& other) noexcept { *this = std::move(other); }
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    void Reset();

   private:
    friend class AccountWatch;
    struct Watchers;
    std::weak_ptr<Watchers> watchers_;
    std::string uid_;
    uint64_t id_ = 0;
  };

  // Adds a commit observer to `database`, which must outlive the watch; the observer outlives
  // the watch harmlessly.
  explicit AccountWatch(docs::Database& database);

  // Watches `uid` from now on. Reads the account after registering, and answers the reason
  // instead when it is already deleted or disabled, so that no change between the caller's own
  // check and this call goes unseen.
  Result<Subscription> Watch(const std::string& uid, OnRevoked on_revoked);

 private:
  docs::Database& database_;
  std::shared_ptr<Subscription::Watchers> watchers_;
};

}  // namespace lyravine::auth
