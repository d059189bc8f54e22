// Counts events per key (a client address, an account) and refuses those over a rate: at most
// `max_events` within any `window_seconds`, for each of a few such tiers at once (a burst and an
// hourly limit, say). Kept in memory; a restart forgets it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/clock.h"

namespace lyravine::auth {

struct RateTier {
  std::size_t max_events = 0;
  int64_t window_seconds = 0;
};

class RateLimiter {
 public:
  // `clock` must outlive the limiter. Beyond `max_keys` remembered keys, those without events
  // inside the longest window are forgotten.
  RateLimiter(Clock& clock, std::vector<RateTier> tiers, std::size_t max_keys);

  // Records an event of `key` and answers true when every tier still allows it; answers false
  // and records nothing otherwise. Thread-safe.
  bool TryAcquire(const std::string& key);

 private:
  // REQUIRES: mutex_ held.
  void ForgetStale(Timestamp now);

  Clock& clock_;
  const std::vector<RateTier> tiers_;
  const std::size_t max_keys_;
  int64_t longest_window_micros_ = 0;
  std::mutex mutex_;
  std::unordered_map<std::string, std::deque<Timestamp>> events_;  // oldest first
};

}  // namespace lyravine::auth
