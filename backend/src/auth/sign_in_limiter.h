// Slows password guessing: after 10 failed sign-ins for one e-mail within 15 minutes, sign-ins
// for it are refused for 15 minutes. Kept in memory; a restart forgets it.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

#include "core/clock.h"
#include "core/status.h"

namespace lyravine::auth {

class SignInLimiter {
 public:
  // `clock` must outlive the limiter.
  explicit SignInLimiter(Clock& clock) : clock_(clock) {}

  // "auth/too-many-requests" while `email` is locked out; ok otherwise. Thread-safe.
  Status CheckAllowed(const std::string& email);
  // Counts a failed sign-in; the tenth within the window starts the lockout.
  void RecordFailure(const std::string& email);
  // A successful sign-in clears the failures of `email`.
  void RecordSuccess(const std::string& email);

 private:
  struct Entry {
    std::deque<Timestamp> failures;  // within the window, oldest first
    Timestamp locked_until;
  };
  // REQUIRES: mutex_ held.
  void ForgetStale(Timestamp now);

  Clock& clock_;
  std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace lyravine::auth
