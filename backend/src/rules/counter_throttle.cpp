/*
 * Counts, per caller and counter, the client writes that raise a throttled counter field, and
 * refuses a commit once any pair reaches its limit in the current window. Admit turns the writes
 * into keys through RaisedKeys, then under the mutex forgets ended or surplus pairs and counts
 * each key. Release undoes a grant for a commit that failed later. raises_ holds each pair's
 * window start and count, and windows_ lists the same pairs oldest first, so that Forget drops
 * from the front.
 */
#include "rules/counter_throttle.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "core/clock.h"
#include "core/limits.h"

namespace lyravine::rules {
namespace {

// One throttled counter: the document pattern, the top-level field it lives in, and the pattern
// wildcard whose value is the owner's uid.
struct CounterSpec {
  std::string_view pattern;
  std::string_view field;
  std::string_view owner_param;
};

// Every counter that clients raise themselves and no rule can bound.
constexpr std::array<CounterSpec, 1> kThrottledCounters = {{
    {"users/{uid}/merch/{merchId}", "merchClicks", "uid"},
}};

// Matches on the first segment only, so an update of a nested field such as merchClicks.x also
// counts; an empty path never matches.
bool Names(const FieldPath& path, std::string_view field) {
  return !path.empty() && path.segments().front() == field;
}

// Whether the write sets or transforms `field` (or a field inside it).
bool TouchesField(const docs::Write& write, std::string_view field) {
  if (write.kind == docs::Write::Kind::kDelete || write.kind == docs::Write::Kind::kVerify) {
    return false;
  }
  if (write.kind == docs::Write::Kind::kSet && write.fields.contains(field)) return true;
  const bool updated = std::any_of(write.updates.begin(), write.updates.end(),
                                   [&](const auto& update) { return Names(update.first, field); });
  return updated || std::any_of(write.transforms.begin(), write.transforms.end(),
                                [&](const docs::FieldTransform& transform) {
                                  return Names(transform.field, field);
                                });
}

}  // namespace

CounterThrottle::Settings CounterThrottle::DefaultSettings() {
  return {.raises_per_window = limits::kCounterRaisesPerWindow,
          .window_micros = limits::kCounterRaiseWindowSeconds * kMicrosPerSecond,
          .max_tracked = limits::kMaxTrackedCounterRaisers};
}

CounterThrottle::CounterThrottle(Settings settings) : settings_(settings) {
  for (const CounterSpec& spec : kThrottledCounters) {
    counters_.push_back({PathPattern::Parse(spec.pattern).value(), std::string(spec.field),
                         std::string(spec.owner_param)});
  }
}

std::vector<std::pair<std::string, std::string>> CounterThrottle::RaisedKeys(
    const std::string& caller_key, const auth::Caller& caller,
    const std::vector<docs::Write>& writes) const {
  std::vector<std::pair<std::string, std::string>> raised;
  for (const docs::Write& write : writes) {
    for (const Counter& counter : counters_) {
      const std::optional<PathParams> params = counter.pattern.Match(write.path);
      if (!params || !TouchesField(write, counter.field)) continue;
      // The owner's own raises are skipped; a signed-out caller is never the owner.
      if (caller.signed_in() && params->at(counter.owner_param) == *caller.uid) continue;
      const std::string what = counter.field + " of " + write.path.ToString();
      // The key joins caller and counter with a newline, as "user bob", newline, "merchClicks of
      // users/ava/merch/m1"; two writes raising one counter in a commit give two equal keys, and
      // each is counted.
      std::string key = caller_key;
      key += '\n';
      key += what;
      raised.emplace_back(std::move(key), what);
    }
  }
  return raised;
}

Result<CounterThrottle::Grant> CounterThrottle::Admit(const auth::Caller& caller,
                                                      std::string_view client_address,
                                                      const std::vector<docs::Write>& writes,
                                                      Timestamp now) {
  // The prefixes keep a uid apart from an address with the same text.
  const std::string caller_key =
      caller.signed_in() ? "user " + *caller.uid : "address " + std::string(client_address);
  const std::vector<std::pair<std::string, std::string>> raised =
      RaisedKeys(caller_key, caller, writes);
  Grant grant;
  if (raised.empty()) return grant;
  std::unique_lock lock(mutex_);
  // Dropping ended windows first means an ended pair is looked up as new and restarts its window
  // at now.
  Forget(now.micros, 0);
  for (const auto& [key, what] : raised) {
    auto found = raises_.find(key);
    if (found == raises_.end()) {
      // Makes room for the one pair about to be added, dropping the oldest when the table is full.
      Forget(now.micros, 1);
      found = raises_.emplace(key, Raises{.window_start = now.micros}).first;
      windows_.emplace_back(now.micros, key);
    }
    if (found->second.count >= settings_.raises_per_window) {
      // Release locks the same non-recursive mutex, so this lock must be released first; Release
      // then undoes the raises this commit already counted.
      lock.unlock();
      Release(grant);
      return Status(Code::kResourceExhausted,
                    what + ": raised too often by this caller; at most " +
                        std::to_string(settings_.raises_per_window) + " per " +
                        std::to_string(settings_.window_micros / kMicrosPerSecond) + " s");
    }
    ++found->second.count;
    grant.raises.emplace_back(key, found->second.window_start);
  }
  return grant;
}

void CounterThrottle::Release(const Grant& grant) {
  if (grant.raises.empty()) return;
  std::lock_guard lock(mutex_);
  for (const auto& [key, window_start] : grant.raises) {
    const auto found = raises_.find(key);
    // A raise of a window that has ended since is not handed to the next one.
    if (found != raises_.end() && found->second.window_start == window_start &&
        found->second.count > 0) {
      --found->second.count;
    }
  }
}

void CounterThrottle::Forget(int64_t now, std::size_t room) {
  while (!windows_.empty()) {
    // Window start s has ended when s <= now - window; with a 60 s window started at 0, it still
    // stands at 59 s and ends at 60 s.
    const bool ended = windows_.front().first <= now - settings_.window_micros;
    const bool full = raises_.size() + room > settings_.max_tracked;
    if (!ended && !full) return;
    raises_.erase(windows_.front().second);
    windows_.pop_front();
  }
}

}  // namespace lyravine::rules
