// Slows password guessing without letting a guesser lock the owner out. Failed sign-ins count
// per pair of e-mail and client address: after a few, each further attempt of that pair waits
// for a delay that doubles with every failure, so a guesser slows only itself. Past a cap of
// failures for one e-mail from all addresses, addresses with failures for it wait until the
// failures are forgotten, while an address without failures (the owner's) may still try.
// Failures are forgotten a while after the last one. Kept in memory; a restart forgets them.
#pragma once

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

  // "auth/too-many-requests" (naming the wait when it is known) while sign-ins for `email`
  // from `address` must wait; ok otherwise. Thread-safe, as are the methods below.
  Status CheckAllowed(const std::string& email, const std::string& address);
  // Counts a failed sign-in for `email` from `address`.
  void RecordFailure(const std::string& email, const std::string& address);
  // A correct password clears the failures of the pair (not those of the e-mail from others).
  void RecordSuccess(const std::string& email, const std::string& address);

 private:
  struct Failures {
    int count = 0;
    Timestamp last;
  };
  // The failures under `key` that are still remembered at `now`.
  // REQUIRES: mutex_ held.
  static Failures Current(const std::unordered_map<std::string, Failures>& map,
                          const std::string& key, Timestamp now);
  // REQUIRES: mutex_ held.
  static void Count(std::unordered_map<std::string, Failures>& map, const std::string& key,
                    Timestamp now);

  Clock& clock_;
  std::mutex mutex_;
  std::unordered_map<std::string, Failures> pairs_;   // by e-mail and address
  std::unordered_map<std::string, Failures> emails_;  // by e-mail, from every address
};

}  // namespace lyravine::auth
