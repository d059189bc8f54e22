// The renewal step against a real store with a clock that only moves when told to.
#include <gtest/gtest.h>

#include "payments/calendar.h"
#include "payments/payment_records.h"
#include "payments/testing/manual_clock_payments.h"

namespace lyravine::payments {
namespace {

using testing::kDay;

class RenewalsTest : public testing::ManualClockPayments {
 protected:
  // A paid fan checkout of `fan` for the artist "ava", with a card valid through `expiry`.
  void Subscribe(const std::string& fan, const std::string& expiry) {
    Pay({.fan_uid = fan, .artist_uid = "ava", .tier = Tier::kFan, .service_url = "http://s"},
        expiry, "Fan " + fan);
  }

  // The ledger's entries of `fan` as "kind tier amount share".
  std::vector<std::string> Payments(const std::string& fan) {
    std::vector<std::string> out;
    Result<std::vector<Document>> ledger = provider_->Ledger();
    EXPECT_TRUE(ledger.ok());
    for (const Document& entry : ledger.ok() ? *ledger : std::vector<Document>{}) {
      const docs::DocumentRead read{entry.path, entry, entry.version};
      if (TextOf(read, "fanUid") != fan) continue;
      out.push_back(TextOf(read, "kind") + " " + TextOf(read, "tier") + " " +
                    std::to_string(IntegerOf(read, "amountCents")) + " " +
                    std::to_string(IntegerOf(read, "artistShareTenthCents")));
    }
    return out;
  }
};

TEST_F(RenewalsTest, ChargesOnTheSameDayOfEachMonthUntilTheCardExpires) {
  Subscribe("finn", "03/26");
  const std::string subscription = "__subscriptions/" + SubscriptionId("finn", "ava");
  EXPECT_EQ(FormatTime(*TimeOf(Read(subscription), "nextRenewalAt")), "2026-02-28 10:30 UTC");

  // Nothing is due a day early.
  clock_.Advance(27 * kDay);
  ASSERT_EQ(provider_->RenewDue()->charged, 0);
  EXPECT_EQ(Payments("finn").size(), 1U);

  // 28 February: charged once, however often the step runs that day.
  clock_.Advance(kDay);
  EXPECT_EQ(provider_->RenewDue()->charged, 1);
  EXPECT_EQ(provider_->RenewDue()->charged, 0);
  EXPECT_EQ(Payments("finn"),
            (std::vector<std::string>{"checkout fan 100 635", "renewal fan 100 635"}));
  EXPECT_EQ(FormatTime(*TimeOf(Read(subscription), "nextRenewalAt")), "2026-03-31 10:30 UTC");
  EXPECT_TRUE(Read("users/ava/fans/finn").document.has_value());

  // 31 March: the card is valid through March, so it still pays.
  clock_.Advance(31 * kDay);
  EXPECT_EQ(provider_->RenewDue()->charged, 1);
  EXPECT_EQ(Payments("finn").size(), 3U);

  // 30 April: the card expired in March; the support ends exactly as a cancel ends it.
  clock_.Advance(30 * kDay);
  const RenewalReport failed = *provider_->RenewDue();
  EXPECT_EQ(failed.charged, 0);
  EXPECT_EQ(failed.ended, 1);
  EXPECT_EQ(Payments("finn").size(), 3U);
  EXPECT_EQ(TextOf(Read(subscription), "status"), "ended");
  EXPECT_EQ(TextOf(Read(subscription), "endReason"), "renewal-failed");
  EXPECT_FALSE(Read("users/ava/fans/finn").document.has_value());
  EXPECT_FALSE(Read("users/finn/fan_of/ava").document.has_value());
  EXPECT_EQ(provider_->RenewDue()->ended, 0);
}

TEST_F(RenewalsTest, ARunAfterLongDowntimeChargesEachMissedPeriodOnce) {
  Subscribe("gus", "12/30");
  clock_.Advance(93 * kDay);  // past 28 Feb, 31 Mar and 30 Apr
  EXPECT_EQ(provider_->RenewDue()->charged, 3);
  EXPECT_EQ(Payments("gus").size(), 4U);
  EXPECT_EQ(
      FormatTime(*TimeOf(Read("__subscriptions/" + SubscriptionId("gus", "ava")), "nextRenewalAt")),
      "2026-05-31 10:30 UTC");
}

TEST_F(RenewalsTest, ACancelledSubscriptionIsNeverCharged) {
  Subscribe("hal", "12/30");
  ASSERT_TRUE(provider_->CancelSubscription({.fan_uid = "hal", .artist_uid = "ava"}).ok());
  clock_.Advance(40 * kDay);
  const RenewalReport report = *provider_->RenewDue();
  EXPECT_EQ(report.charged + report.ended, 0);
  EXPECT_EQ(Payments("hal").size(), 1U);
}

}  // namespace
}  // namespace lyravine::payments
