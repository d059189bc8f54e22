/*
 * Sliding-window rate limiting: each key keeps the times of its accepted events, oldest first,
 * pruned to the longest tier's window. An attempt is checked against every tier by counting the
 * kept events inside that tier's window, and is recorded only when all tiers allow it. One mutex
 * guards the map; once it holds max_keys keys, keys with no event left in the longest window are
 * erased.
 */
#include "auth/rate_limiter.h"

#include <algorithm>

#include "core/clock.h"

namespace lyravine::auth {
namespace {

void DropOlderThan(std::deque<Timestamp>& events, int64_t window_micros, Timestamp now) {
  // An event exactly one window old is dropped: windows are half-open, matching the strict < in
  // TryAcquire.
  while (!events.empty() && now.micros - events.front().micros >= window_micros) {
    events.pop_front();
  }
}

}  // namespace

RateLimiter::RateLimiter(Clock& clock, std::vector<RateTier> tiers, std::size_t max_keys)
    : clock_(clock), tiers_(std::move(tiers)), max_keys_(max_keys) {
  for (const RateTier& tier : tiers_) {
    longest_window_micros_ =
        std::max(longest_window_micros_, tier.window_seconds * kMicrosPerSecond);
  }
}

bool RateLimiter::TryAcquire(const std::string& key) {
  const Timestamp now = clock_.Now();
  std::lock_guard lock(mutex_);
  // Pruning runs only once the map is full and removes only keys without recent events.
  if (events_.size() >= max_keys_) ForgetStale(now);
  // operator[] creates an empty deque for a new key; a refused first attempt leaves that key in
  // the map, empty.
  std::deque<Timestamp>& events = events_[key];
  DropOlderThan(events, longest_window_micros_, now);
  for (const RateTier& tier : tiers_) {
    const int64_t window_micros = tier.window_seconds * kMicrosPerSecond;
    // E.g. with tiers {3, 60 s} and {5, 3600 s}, three events in the last minute refuse a fourth
    // even while the hour has room.
    const auto inside = std::count_if(events.begin(), events.end(), [&](Timestamp event) {
      return now.micros - event.micros < window_micros;
    });
    if (static_cast<std::size_t>(inside) >= tier.max_events) return false;
  }
  // Only accepted attempts are recorded, so refused ones do not prolong the wait.
  events.push_back(now);
  return true;
}

void RateLimiter::ForgetStale(Timestamp now) {
  for (auto it = events_.begin(); it != events_.end();) {
    DropOlderThan(it->second, longest_window_micros_, now);
    it = it->second.empty() ? events_.erase(it) : std::next(it);
  }
}

}  // namespace lyravine::auth
