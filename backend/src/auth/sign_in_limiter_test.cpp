/*
 * Tests SignInLimiter against a manual clock: the doubling per-pair delay, the per-e-mail cap that
 * spares addresses without failures, forgetting after a quiet window, and a success clearing only
 * its own pair. The fixture's helpers fail and check one fixed e-mail, from a default address
 * unless another is given.
 */
#include "auth/sign_in_limiter.h"

#include <gtest/gtest.h>

#include "core/clock.h"

namespace lyravine::auth {
namespace {

class SignInLimiterTest : public ::testing::Test {
 protected:
  void Fail(int times, const std::string& address = "198.51.100.1") {
    for (int i = 0; i < times; ++i) limiter_.RecordFailure("ann@x.io", address);
  }
  bool Allowed(const std::string& address = "198.51.100.1") {
    return limiter_.CheckAllowed("ann@x.io", address).ok();
  }

  // A fixed start far from zero, advanced only by hand, makes every wait exact to the microsecond.
  ManualClock clock_{1'000'000'000'000};
  SignInLimiter limiter_{clock_};
};

TEST_F(SignInLimiterTest, EachFailureBeyondTheFreeOnesDoublesTheWaitOfThatAddress) {
  struct Case {
    int failures;
    int64_t wait;
  };
  // Each case gives the failures and the wait after them: none after 4, 1 s after 5, doubling with
  // each failure to 32 s after 10, and 5 minutes, the cap, from 14 on.
  for (const Case& c : std::vector<Case>{{4, 0},
                                         {5, kMicrosPerSecond},
                                         {6, 2 * kMicrosPerSecond},
                                         {7, 4 * kMicrosPerSecond},
                                         {10, 32 * kMicrosPerSecond},
                                         {14, 5 * kMicrosPerMinute},
                                         {60, 5 * kMicrosPerMinute}}) {
    SCOPED_TRACE(c.failures);
    // A fresh limiter per case, while the fixture's clock keeps running; each case's failures are
    // recorded at the current time.
    SignInLimiter limiter(clock_);
    for (int i = 0; i < c.failures; ++i) limiter.RecordFailure("ann@x.io", "198.51.100.1");
    if (c.wait > 0) {
      // One microsecond before the wait ends the attempt is refused; one microsecond later it is
      // allowed, so the wait is exact.
      clock_.Advance(c.wait - 1);
      const Status waiting = limiter.CheckAllowed("ann@x.io", "198.51.100.1");
      EXPECT_EQ(waiting.code(), Code::kResourceExhausted);
      EXPECT_TRUE(waiting.message().starts_with("auth/too-many-requests: ")) << waiting.message();
      clock_.Advance(1);
    }
    EXPECT_TRUE(limiter.CheckAllowed("ann@x.io", "198.51.100.1").ok());
    // The other address has no failures of its own and the other e-mail none at all, so neither
    // delay nor cap applies to them.
    EXPECT_TRUE(limiter.CheckAllowed("ann@x.io", "203.0.113.9").ok()) << "another address";
    EXPECT_TRUE(limiter.CheckAllowed("bob@x.io", "198.51.100.1").ok()) << "another e-mail";
  }
}

TEST_F(SignInLimiterTest, PastTheAccountCapOnlyAddressesWithoutFailuresMayTry) {
  // One failure from each of 100 addresses: no pair reaches its delay, but the e-mail's total
  // reaches the cap.
  for (int i = 0; i < 100; ++i) Fail(1, "10.0.0." + std::to_string(i));
  EXPECT_FALSE(Allowed("10.0.0.7")) << "an address with a failure, though without a delay";
  EXPECT_TRUE(Allowed("203.0.113.9")) << "the owner's address";
  // Fifteen minutes is the forgetting window, as the next test pins down.
  clock_.Advance(15 * kMicrosPerMinute);
  EXPECT_TRUE(Allowed("10.0.0.7")) << "failures are forgotten";
}

TEST_F(SignInLimiterTest, FailuresAreForgottenAWhileAfterTheLastOne) {
  // One microsecond short of fifteen minutes and exactly fifteen: the failures are forgotten only
  // at the full window.
  for (const int64_t quiet : {15 * kMicrosPerMinute - 1, 15 * kMicrosPerMinute}) {
    SCOPED_TRACE(quiet);
    SignInLimiter limiter(clock_);
    // Nine failures, then a tenth after the quiet time; if the nine are kept, the tenth carries a
    // 32 s wait.
    for (int i = 0; i < 9; ++i) limiter.RecordFailure("ann@x.io", "198.51.100.1");
    clock_.Advance(quiet);
    limiter.RecordFailure("ann@x.io", "198.51.100.1");
    // The tenth failure in a row waits 32 s; the first of a new count does not wait.
    EXPECT_EQ(limiter.CheckAllowed("ann@x.io", "198.51.100.1").ok(),
              quiet == 15 * kMicrosPerMinute);
  }
}

TEST_F(SignInLimiterTest, SuccessClearsTheFailuresOfItsAddressOnly) {
  Fail(9, "198.51.100.1");
  Fail(9, "198.51.100.2");
  limiter_.RecordSuccess("ann@x.io", "198.51.100.1");
  // The success reset this pair, so it may try at once.
  EXPECT_TRUE(Allowed("198.51.100.1"));
  // This pair keeps its nine failures, and the clock has not moved, so it is still waiting.
  EXPECT_FALSE(Allowed("198.51.100.2"));
}

}  // namespace
}  // namespace lyravine::auth
