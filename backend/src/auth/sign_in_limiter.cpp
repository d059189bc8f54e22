/*
 * Tracks failed sign-ins in two maps under one mutex: one per pair of e-mail and address, one per
 * e-mail across all addresses. CheckAllowed reads both, imposing a doubling delay on a pair past
 * its free failures and, once the e-mail's total reaches a cap, refusing pairs that have failures
 * of their own. RecordFailure counts in both maps; RecordSuccess resets only the pair. An entry
 * whose last failure is a full window old counts as zero, and is erased when its map is full.
 */
#include "auth/sign_in_limiter.h"

#include <algorithm>

#include "auth/auth_error.h"
#include "core/clock.h"
#include "core/limits.h"

namespace lyravine::auth {
namespace {

constexpr int64_t kWindowMicros = limits::kSignInFailureWindowSeconds * kMicrosPerSecond;
// Doubling stops mattering long before this many steps.
constexpr int kMaxDoublings = 20;

// E-mails hold no control characters, so the newline cannot be part of either side.
std::string PairKey(const std::string& email, const std::string& address) {
  return email + '\n' + address;
}

// How long the pair waits after its `failures`-th failure.
int64_t DelayMicros(int failures) {
  // Callers reach this only with failures at or above the free count, so doublings is never
  // negative. E.g. with 5 free failures and a first delay of 1 s, the 7th failure gives 2
  // doublings, 1 << 2 = 4 s; kMaxDoublings keeps the shift from overflowing.
  const int doublings = std::min(failures - limits::kSignInFreeFailures, kMaxDoublings);
  const int64_t seconds =
      std::min(limits::kSignInFirstDelaySeconds << doublings, limits::kSignInMaxDelaySeconds);
  return seconds * kMicrosPerSecond;
}

template <typename FailureMap>
void ForgetStale(FailureMap& map, Timestamp now) {
  std::erase_if(map, [now](const auto& entry) {
    // The >= matches Current and Count, so an entry exactly one window old counts as gone
    // everywhere.
    return now.micros - entry.second.last.micros >= kWindowMicros;
  });
}

}  // namespace

Status SignInLimiter::CheckAllowed(const std::string& email, const std::string& address) {
  const Timestamp now = clock_.Now();
  std::lock_guard lock(mutex_);
  const Failures pair = Current(pairs_, PairKey(email, address), now);
  if (pair.count >= limits::kSignInFreeFailures) {
    // The wait runs from the last failure, e.g. 6 failures with a 2 s delay, checked 0.5 s after
    // the last, leave 1.5 s.
    const int64_t wait = pair.last.micros + DelayMicros(pair.count) - now.micros;
    if (wait > 0) {
      // Rounds up, so the message never says 0 s while a wait remains; 1.5 s is reported as 2 s.
      const int64_t seconds = (wait + kMicrosPerSecond - 1) / kMicrosPerSecond;
      return TooManyRequests(
          "too many failed sign-ins for this e-mail address from here; try "
          "again in " +
          std::to_string(seconds) + " s");
    }
  }
  // pair.count > 0 exempts addresses that never failed for this e-mail, so failures from elsewhere
  // cannot lock out the owner.
  if (pair.count > 0 && Current(emails_, email, now).count >= limits::kSignInAccountFailureCap) {
    return TooManyRequests("too many failed sign-ins for this e-mail address; try again later");
  }
  return Status::Ok();
}

void SignInLimiter::RecordFailure(const std::string& email, const std::string& address) {
  const Timestamp now = clock_.Now();
  std::lock_guard lock(mutex_);
  Count(pairs_, PairKey(email, address), now);
  Count(emails_, email, now);
}

void SignInLimiter::RecordSuccess(const std::string& email, const std::string& address) {
  std::lock_guard lock(mutex_);
  // emails_ is left as it is, so one success does not lower the count that other addresses see
  // against the cap.
  pairs_.erase(PairKey(email, address));
}

SignInLimiter::Failures SignInLimiter::Current(const std::unordered_map<std::string, Failures>& map,
                                               const std::string& key, Timestamp now) {
  const auto found = map.find(key);
  // A stale entry reads as no failures but stays in the map until Count restarts it or ForgetStale
  // removes it.
  if (found == map.end() || now.micros - found->second.last.micros >= kWindowMicros) return {};
  return found->second;
}

void SignInLimiter::Count(std::unordered_map<std::string, Failures>& map, const std::string& key,
                          Timestamp now) {
  // Pruning happens only once the map is full and drops only stale entries.
  if (map.size() >= limits::kMaxTrackedThrottleKeys) ForgetStale(map, now);
  Failures& failures = map[key];
  // A failure after a full window of quiet starts a new count at one instead of adding to the old
  // one.
  if (now.micros - failures.last.micros >= kWindowMicros) failures.count = 0;
  ++failures.count;
  failures.last = now;
}

}  // namespace lyravine::auth
