// Limits how often one caller raises a counter that clients write themselves, so that a script
// cannot inflate it: a merch item's `merchClicks` (`users/{uid}/merch/{merchId}`), which every
// visitor but the owner raises by one, signed out included. The access rules decide whether a
// write may raise the counter at all; the throttle decides how often.
//
// A caller is a signed-in user's uid, or a signed-out visitor's client address. Each caller may
// raise each counter a fixed number of times per window, which starts at the caller's first
// raise of that counter, so an honest visitor's first raise always passes. A raise over the
// limit refuses the whole commit with resource-exhausted; the client's view still opens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "auth/caller.h"
#include "core/path_pattern.h"
#include "core/status.h"
#include "core/value.h"
#include "docs/write.h"

namespace lyravine::rules {

class CounterThrottle {
 public:
  struct Settings {
    int raises_per_window = 0;
    int64_t window_micros = 0;
    // Pairs of caller and counter remembered; a new pair beyond this forgets the oldest.
    std::size_t max_tracked = 0;
  };

  // The raises one commit was granted, for Release: each pair of caller and counter with the
  // start of the window it was counted in.
  struct Grant {
    std::vector<std::pair<std::string, int64_t>> raises;
  };

  // The limits of core/limits.h.
  static Settings DefaultSettings();

  explicit CounterThrottle(Settings settings = DefaultSettings());

  // Counts, at time `now`, every write of `writes` that raises a throttled counter and is not
  // the counter owner's own. `client_address` names a caller who is not signed in.
  // resource-exhausted, naming the counter and its document, when one of them is over its limit;
  // nothing of this commit is counted then. Thread-safe.
  Result<Grant> Admit(const auth::Caller& caller, std::string_view client_address,
                      const std::vector<docs::Write>& writes, Timestamp now);

  // Takes back the raises of a commit that failed, so that they do not use up the caller's limit.
  void Release(const Grant& grant);

 private:
  struct Counter {
    PathPattern pattern;
    std::string field;
    std::string owner_param;  // the wildcard naming the owner, whose raises are not limited
  };
  struct Raises {
    int64_t window_start = 0;
    int count = 0;
  };

  // For each write of `writes` that raises a throttled counter of another user: the key of the
  // pair of caller and counter, and the counter's name for messages.
  std::vector<std::pair<std::string, std::string>> RaisedKeys(
      const std::string& caller_key, const auth::Caller& caller,
      const std::vector<docs::Write>& writes) const;

  // Forgets pairs whose window ended, and the oldest pairs while `room` more do not fit.
  // REQUIRES: mutex_ held.
  void Forget(int64_t now, std::size_t room);

  const Settings settings_;
  std::vector<Counter> counters_;

  std::mutex mutex_;
  std::unordered_map<std::string, Raises> raises_;  // GUARDED_BY(mutex_)
  // Every pair of `raises_` once, with its window start, oldest first.
  std::deque<std::pair<int64_t, std::string>> windows_;  // GUARDED_BY(mutex_)
};

}  // namespace lyravine::rules
