#include "auth/sign_in_limiter.h"

#include <gtest/gtest.h>

namespace lyravine::auth {
namespace {

constexpr int64_t kMinute = 60'000'000;

TEST(SignInLimiterTest, LocksOutAfterTenFailuresWithinTheWindowForFifteenMinutes) {
  ManualClock clock(1'000'000'000'000);
  SignInLimiter limiter(clock);
  for (int i = 0; i < 9; ++i) {
    limiter.RecordFailure("a@b.io");
    clock.Advance(kMinute);
  }
  EXPECT_TRUE(limiter.CheckAllowed("a@b.io").ok());
  limiter.RecordFailure("a@b.io");
  EXPECT_EQ(limiter.CheckAllowed("a@b.io").code(), Code::kResourceExhausted);
  EXPECT_TRUE(limiter.CheckAllowed("other@b.io").ok());
  clock.Advance(15 * kMinute - 1);
  EXPECT_FALSE(limiter.CheckAllowed("a@b.io").ok());
  clock.Advance(1);
  EXPECT_TRUE(limiter.CheckAllowed("a@b.io").ok());
}

TEST(SignInLimiterTest, FailuresOlderThanTheWindowDoNotCount) {
  ManualClock clock(1'000'000'000'000);
  SignInLimiter limiter(clock);
  for (int i = 0; i < 9; ++i) limiter.RecordFailure("a@b.io");
  clock.Advance(15 * kMinute);
  limiter.RecordFailure("a@b.io");
  EXPECT_TRUE(limiter.CheckAllowed("a@b.io").ok());
}

TEST(SignInLimiterTest, SuccessClearsTheFailures) {
  ManualClock clock(1'000'000'000'000);
  SignInLimiter limiter(clock);
  for (int i = 0; i < 9; ++i) limiter.RecordFailure("a@b.io");
  limiter.RecordSuccess("a@b.io");
  limiter.RecordFailure("a@b.io");
  EXPECT_TRUE(limiter.CheckAllowed("a@b.io").ok());
}

}  // namespace
}  // namespace lyravine::auth
