/*
 * Drives CounterThrottle through scripted commits at fixed instants. One test steps through a
 * table in which each step has a caller, an address and a write. The others check that failed or
 * refused commits give their raises back, and that a full table forgets its oldest pair. Each test
 * builds its own throttle with a limit of one raise per minute.
 */
#include "rules/counter_throttle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/clock.h"

namespace lyravine::rules {
namespace {

// A fixed base instant in microseconds; each step adds its own second to it.
constexpr int64_t kStart = 1797422400 * kMicrosPerSecond;

// An empty uid stands for a signed-out caller, so the throttle keys it by address.
auth::Caller As(const std::string& uid) {
  if (uid.empty()) return auth::Caller::Nobody();
  auth::Caller caller;
  caller.uid = uid;
  return caller;
}

docs::Write On(std::string_view path, docs::Write::Kind kind) {
  docs::Write write;
  write.kind = kind;
  write.path = *ResourcePath::ParseDocument(path);
  return write;
}

// A view as the merch store counts it: +1 on `merchClicks`.
docs::Write View(std::string_view path) {
  docs::Write write = On(path, docs::Write::Kind::kUpdate);
  write.transforms.push_back(
      {FieldPath({"merchClicks"}), docs::FieldTransform::Kind::kIncrement, Value(1)});
  return write;
}

// Only `field` is set, so TouchesField sees it through the set's fields alone.
docs::Write SetField(std::string_view path, std::string field) {
  docs::Write write = On(path, docs::Write::Kind::kSet);
  write.fields = Map{{std::move(field), Value(7)}};
  return write;
}

CounterThrottle::Settings OnePerMinute(std::size_t max_tracked) {
  return {
      .raises_per_window = 1, .window_micros = 60 * kMicrosPerSecond, .max_tracked = max_tracked};
}

TEST(CounterThrottleTest, EachCallerRaisesEachCounterOncePerWindow) {
  struct Step {
    int64_t second;
    std::string uid;      // "" for a signed-out visitor
    std::string address;  // the client address
    docs::Write write;
    bool admitted;
    std::string_view why;
  };
  const std::string m1 = "users/ava/merch/m1";
  // At 59 s the first visitor's window, started at 0, still stands; at 60 s it has ended, and the
  // visitor starts a new one.
  const Step steps[] = {
      {0, "", "203.0.113.1", View(m1), true, "a visitor's first view"},
      {1, "", "203.0.113.1", View(m1), false, "the same address again"},
      {1, "", "203.0.113.2", View(m1), true, "another address"},
      {1, "bob", "203.0.113.1", View(m1), true, "a signed-in caller is told apart by uid"},
      {2, "bob", "203.0.113.9", View(m1), false, "whatever address bob comes from"},
      {2, "bob", "203.0.113.1", View("users/ava/merch/m2"), true, "another item"},
      {2, "bob", "203.0.113.1", SetField(m1, "merchClicks"), false, "a set of the counter"},
      {2, "bob", "203.0.113.1", SetField(m1, "title"), true, "a write of another field"},
      {2, "bob", "203.0.113.1", On(m1, docs::Write::Kind::kDelete), true, "a delete"},
      {2, "ava", "203.0.113.1", View(m1), true, "the owner is not limited"},
      {3, "ava", "203.0.113.1", View(m1), true, "the owner again"},
      {3, "bob", "203.0.113.1", View("users/ava/songs/m1"), true, "no counter of clients"},
      {59, "", "203.0.113.1", View(m1), false, "59 s after the first view"},
      {60, "", "203.0.113.1", View(m1), true, "a new window"},
  };
  // Room for 100 pairs, so nothing in this table is forgotten for space, only by time.
  CounterThrottle throttle(OnePerMinute(100));
  for (const Step& step : steps) {
    SCOPED_TRACE(step.why);
    Result<CounterThrottle::Grant> grant =
        throttle.Admit(As(step.uid), step.address, {step.write},
                       Timestamp{kStart + step.second * kMicrosPerSecond});
    EXPECT_EQ(grant.ok(), step.admitted) << grant.status().ToString();
    if (!step.admitted) {
      EXPECT_EQ(grant.status().code(), Code::kResourceExhausted);
      // The message begins with the counter and document named by RaisedKeys.
      EXPECT_TRUE(grant.status().message().starts_with("merchClicks of " + m1))
          << grant.status().message();
    }
  }
}

TEST(CounterThrottleTest, RaisesOfFailedOrRefusedCommitsAreNotUsedUp) {
  CounterThrottle throttle(OnePerMinute(100));
  const auth::Caller visitor = auth::Caller::Nobody();
  const Timestamp now{kStart};
  Result<CounterThrottle::Grant> failed =
      throttle.Admit(visitor, "203.0.113.1", {View("users/ava/merch/m1")}, now);
  ASSERT_TRUE(failed.ok());
  // Release returns the count to 0 in the same window, so the next view of m1 is admitted.
  throttle.Release(*failed);

  // A commit with one raise over the limit is refused whole; its other raise stays unused.
  ASSERT_TRUE(throttle.Admit(visitor, "203.0.113.1", {View("users/ava/merch/m1")}, now).ok());
  // m2 is counted first, then m1 is over its limit; Admit releases m2 before refusing, so the last
  // view of m2 passes.
  EXPECT_FALSE(throttle
                   .Admit(visitor, "203.0.113.1",
                          {View("users/ava/merch/m2"), View("users/ava/merch/m1")}, now)
                   .ok());
  EXPECT_TRUE(throttle.Admit(visitor, "203.0.113.1", {View("users/ava/merch/m2")}, now).ok());
}

TEST(CounterThrottleTest, AFullTableForgetsTheOldestCallers) {
  // With room for two pairs, admitting the third address forgets the first address's pair.
  CounterThrottle throttle(OnePerMinute(2));
  const auth::Caller visitor = auth::Caller::Nobody();
  const std::vector<docs::Write> view = {View("users/ava/merch/m1")};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(
        throttle.Admit(visitor, "203.0.113." + std::to_string(i), view, Timestamp{kStart}).ok());
  }
  // The first address was forgotten, so it counts as new; adding it forgets the second address.
  EXPECT_TRUE(throttle.Admit(visitor, "203.0.113.0", view, Timestamp{kStart}).ok());
  // The third address is still tracked with its one raise in the window, so it is refused.
  EXPECT_FALSE(throttle.Admit(visitor, "203.0.113.2", view, Timestamp{kStart}).ok());
}

}  // namespace
}  // namespace lyravine::rules
