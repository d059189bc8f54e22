// Gold renewals and the demo grant against a real store with a clock that only moves when told
// to: Gold renews like a support subscription and ends, with `isGoldMember`, when the card
// cannot be charged.
#include "payments/gold_membership.h"

#include <gtest/gtest.h>

#include "payments/calendar.h"
#include "payments/demo_payments.h"
#include "payments/payment_records.h"
#include "payments/testing/manual_clock_payments.h"

namespace lyravine::payments {
namespace {

using testing::kDay;

class GoldMembershipTest : public testing::ManualClockPayments {
 protected:
  // A paid Gold checkout of `uid` with a card valid through `expiry`.
  void BuyGold(const std::string& uid, const std::string& expiry) {
    Pay({.fan_uid = uid, .artist_uid = "", .tier = Tier::kGold, .service_url = "http://s"}, expiry,
        uid);
  }

  // `isGoldMember` of the user record: "absent", "true" or "false".
  std::string GoldField(const std::string& uid) {
    const docs::DocumentRead user = Read("users/" + uid);
    if (!user.document) return "absent";
    const auto found = user.document->fields.find("isGoldMember");
    if (found == user.document->fields.end()) return "absent";
    return found->second == Value(true) ? "true" : "false";
  }

  // The ledger's Gold entries of `uid` as "kind amount share".
  std::vector<std::string> GoldPayments(const std::string& uid) {
    std::vector<std::string> out;
    Result<std::vector<Document>> ledger = provider_->Ledger();
    EXPECT_TRUE(ledger.ok());
    for (const Document& entry : ledger.ok() ? *ledger : std::vector<Document>{}) {
      const docs::DocumentRead read{entry.path, entry, entry.version};
      if (TextOf(read, "fanUid") != uid || TextOf(read, "tier") != "gold") continue;
      out.push_back(TextOf(read, "kind") + " " + std::to_string(IntegerOf(read, "amountCents")) +
                    " " + std::to_string(IntegerOf(read, "artistShareTenthCents")));
    }
    return out;
  }
};

TEST_F(GoldMembershipTest, RenewsMonthlyAndEndsWithGoldWhenTheCardCannotBeCharged) {
  BuyGold("lia", "02/26");
  const std::string subscription = "__subscriptions/" + GoldSubscriptionId("lia");
  EXPECT_EQ(GoldField("lia"), "true");
  EXPECT_EQ(FormatTime(*TimeOf(Read(subscription), "nextRenewalAt")), "2026-02-28 10:30 UTC");

  clock_.Advance(28 * kDay);
  EXPECT_EQ(provider_->RenewDue()->charged, 1);
  EXPECT_EQ(GoldPayments("lia"), (std::vector<std::string>{"checkout 500 0", "renewal 500 0"}));
  EXPECT_EQ(GoldField("lia"), "true");

  // 31 March: the card expired in February; Gold ends exactly as a cancel ends it.
  clock_.Advance(31 * kDay);
  const RenewalReport failed = *provider_->RenewDue();
  EXPECT_EQ(failed.charged, 0);
  EXPECT_EQ(failed.ended, 1);
  EXPECT_EQ(GoldPayments("lia").size(), 2U);
  EXPECT_EQ(TextOf(Read(subscription), "status"), "ended");
  EXPECT_EQ(TextOf(Read(subscription), "endReason"), "renewal-failed");
  EXPECT_EQ(GoldField("lia"), "false");
  EXPECT_EQ(provider_->RenewDue()->ended, 0);
}

TEST_F(GoldMembershipTest, ARenewalWithoutASavedCardEndsGold) {
  BuyGold("max", "12/30");
  ASSERT_TRUE(database_
                  ->Commit({DeleteIfVersion(*RecordPath(kCustomers, "max"),
                                            Read("__customers/max").version)})
                  .ok());
  clock_.Advance(28 * kDay);
  EXPECT_EQ(provider_->RenewDue()->ended, 1);
  EXPECT_EQ(GoldField("max"), "false");
  EXPECT_EQ(GoldPayments("max").size(), 1U);
}

TEST_F(GoldMembershipTest, AGoldSubscriptionNeverMeetsAnArtistSubscription) {
  // Artist subscriptions are `{fan}|{artist}`; no uid holds "|", so no pair of uids names a Gold
  // subscription.
  EXPECT_EQ(GoldSubscriptionId("lia").find('|'), std::string::npos);
  EXPECT_NE(GoldSubscriptionId("lia"), SubscriptionId("gold", "lia"));
  EXPECT_NE(GoldSubscriptionId("lia"), GoldSubscriptionId("lib"));
}

TEST_F(GoldMembershipTest, TheDemoGrantWritesWhatAPaidCheckoutWrites) {
  ASSERT_TRUE(
      database_
          ->Commit({SetIfVersion(*UserPath("nia"),
                                 Map{{"uid", "nia"}, {"name", "Nia"}, {"email", "n@x.io"}}, 0)})
          .ok());
  ASSERT_TRUE(GrantGoldForDemo(*database_, "nia", clock_).ok());
  EXPECT_EQ(GoldField("nia"), "true");
  EXPECT_EQ(TextOf(Read("users/nia"), "name"), "Nia") << "merged, not replaced";
  EXPECT_EQ(TextOf(Read("__subscriptions/" + GoldSubscriptionId("nia")), "status"), "active");
  EXPECT_EQ(GoldPayments("nia"), (std::vector<std::string>{"checkout 500 0"}));
  EXPECT_EQ(GrantGoldForDemo(*database_, "nia", clock_).code(), Code::kFailedPrecondition);
  EXPECT_EQ(GoldPayments("nia").size(), 1U);

  ASSERT_TRUE(provider_->CancelGoldMembership("nia").ok());
  EXPECT_EQ(GoldField("nia"), "false");
  EXPECT_TRUE(provider_->CancelGoldMembership("nia").ok());
}

}  // namespace
}  // namespace lyravine::payments
