#include "auth/sign_in_limiter.h"

#include "auth/auth_error.h"
#include "core/limits.h"

namespace lyravine::auth {
namespace {

constexpr int64_t kWindowMicros = limits::kSignInFailureWindowSeconds * 1'000'000;
constexpr int64_t kLockoutMicros = limits::kSignInLockoutSeconds * 1'000'000;

void DropOld(std::deque<Timestamp>& failures, Timestamp now) {
  while (!failures.empty() && now.micros - failures.front().micros >= kWindowMicros) {
    failures.pop_front();
  }
}

}  // namespace

Status SignInLimiter::CheckAllowed(const std::string& email) {
  const Timestamp now = clock_.Now();
  std::lock_guard lock(mutex_);
  const auto found = entries_.find(email);
  if (found != entries_.end() && now < found->second.locked_until) return TooManyRequests();
  return Status::Ok();
}

void SignInLimiter::RecordFailure(const std::string& email) {
  const Timestamp now = clock_.Now();
  std::lock_guard lock(mutex_);
  if (entries_.size() >= limits::kMaxTrackedSignInEmails) ForgetStale(now);
  Entry& entry = entries_[email];
  DropOld(entry.failures, now);
  entry.failures.push_back(now);
  if (entry.failures.size() >= static_cast<std::size_t>(limits::kSignInFailuresBeforeLockout)) {
    entry.locked_until = Timestamp{now.micros + kLockoutMicros};
    entry.failures.clear();
  }
}

void SignInLimiter::RecordSuccess(const std::string& email) {
  std::lock_guard lock(mutex_);
  entries_.erase(email);
}

void SignInLimiter::ForgetStale(Timestamp now) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    DropOld(it->second.failures, now);
    const bool stale = it->second.failures.empty() && it->second.locked_until <= now;
    it = stale ? entries_.erase(it) : std::next(it);
  }
}

}  // namespace lyravine::auth
