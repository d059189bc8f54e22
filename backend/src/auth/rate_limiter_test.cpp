#include "auth/rate_limiter.h"

#include <gtest/gtest.h>

#include "core/clock.h"

namespace lyravine::auth {
namespace {

TEST(RateLimiterTest, EveryTierBoundsTheEventsOfAKeyWithinItsWindow) {
  ManualClock clock(1'000'000'000'000);
  RateLimiter limiter(clock, {{3, 60}, {5, 3600}}, 100);
  struct Step {
    int64_t advance;  // before the attempt
    bool allowed;
  };
  const std::vector<Step> steps = {
      {0, true},
      {0, true},
      {0, true},
      {0, false},  // the minute's three are taken
      {60 * kMicrosPerSecond, true},
      {0, true},                         // a new minute, five in the hour
      {0, false},                        // the hour's five are taken
      {3539 * kMicrosPerSecond, false},  // the first three are 59:59 old
      {kMicrosPerSecond, true},          // now they are an hour old
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    clock.Advance(steps[i].advance);
    EXPECT_EQ(limiter.TryAcquire("198.51.100.1"), steps[i].allowed) << "step " << i;
  }
  EXPECT_TRUE(limiter.TryAcquire("198.51.100.2")) << "keys count apart";
}

TEST(RateLimiterTest, ForgetsOnlyStaleKeysWhenFull) {
  ManualClock clock(1'000'000'000'000);
  RateLimiter limiter(clock, {{1, 60}}, 2);
  EXPECT_TRUE(limiter.TryAcquire("a"));
  clock.Advance(60 * kMicrosPerSecond);
  EXPECT_TRUE(limiter.TryAcquire("b"));
  EXPECT_TRUE(limiter.TryAcquire("c"));  // forgets "a", whose event is stale
  EXPECT_FALSE(limiter.TryAcquire("b")) << "a key with a recent event is kept";
}

}  // namespace
}  // namespace lyravine::auth
