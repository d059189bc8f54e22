// Ending support against the real server: cancelling, removing a support record (as account
// deletion does), and deleting one's payment data.
#include <gtest/gtest.h>

#include "payments_fixture.h"

namespace lyravine::testing {
namespace {

using json = nlohmann::json;

// Every test here starts with one registered artist. The helpers build the fan's and the artist's
// path for a support record, and the key of the matching service-side subscription.
class PaymentsSupportTest : public PaymentsTest {
 protected:
  void SetUp() override {
    PaymentsTest::SetUp();
    artist_ = Register("ava@x.io", "Ava", true);
  }

  std::string FanOf(const Person& fan) {
    // The tests expect TierOf to give "" once the record is gone.
    return TierOf("users/" + fan.uid + "/fan_of/" + artist_.uid);
  }
  std::string Fans(const Person& fan) {
    return TierOf("users/" + artist_.uid + "/fans/" + fan.uid);
  }
  std::string Subscription(const Person& fan) {
    // The key joins fan uid and artist uid with "|", so each fan–artist pair has one subscription.
    return "__subscriptions/" + fan.uid + "|" + artist_.uid;
  }

  Person artist_;
};

TEST_F(PaymentsSupportTest, CancelStopsEitherTierAndRemovesBothRecords) {
  // Both tiers run against the same artist. Each round registers a different e-mail so the two
  // fans don't collide.
  for (const bool premium : {false, true}) {
    SCOPED_TRACE(premium ? "premium" : "fan");
    const Person fan = Register(std::string(premium ? "p" : "f") + "@x.io", "Fan", false);
    ASSERT_EQ(Pay(Checkout(fan, artist_, premium)).status, 303);
    ASSERT_EQ(FanOf(fan), premium ? "premium" : "fan");
    const HttpResponse cancelled = Call("cancelSubscriptionV2", {{"artistUid", artist_.uid}}, fan);
    EXPECT_EQ(cancelled.status, 200) << cancelled.body;
    // A successful cancel removes both the fan's fan_of record and the artist's fans record.
    EXPECT_EQ(FanOf(fan), "");
    EXPECT_EQ(Fans(fan), "");
    // Nothing left to cancel is a success too.
    EXPECT_EQ(Call("cancelSubscriptionV2", {{"artistUid", artist_.uid}}, fan).status, 200);
    // The service-side subscription stays after cancelling, marked "ended", rather than being
    // deleted.
    EXPECT_EQ(ServiceRecord(Subscription(fan))["fields"]["status"], "ended");
    // The support can be bought again afterwards.
    ASSERT_EQ(Pay(Checkout(fan, artist_, premium)).status, 303);
    EXPECT_EQ(FanOf(fan), premium ? "premium" : "fan");
  }
  // The server log is checked once, after both rounds. No step of either round may have logged
  // "failed".
  EXPECT_EQ(server_->Log().find("failed"), std::string::npos) << server_->Log();
}

// An artist's fan_of record for itself is refused by cancel with 412 and stays in place. An empty
// artistUid gives 400, and a call without a session gives 401.
TEST_F(PaymentsSupportTest, CancellingOneselfIsRefusedAndTheSelfRecordStays) {
  const HttpResponse refused = Call("cancelSubscriptionV2", {{"artistUid", artist_.uid}}, artist_);
  EXPECT_EQ(refused.status, 412) << refused.body;
  const json self = Read("users/" + artist_.uid + "/fan_of/" + artist_.uid);
  EXPECT_TRUE(self["exists"]);
  EXPECT_EQ(self["fields"]["artistID"], artist_.uid);
  EXPECT_EQ(Call("cancelSubscriptionV2", {{"artistUid", ""}}, artist_).status, 400);
  EXPECT_EQ(CallWith("cancelSubscriptionV2", {{"artistUid", artist_.uid}}, {}).status, 401);
}

TEST_F(PaymentsSupportTest, RemovingEitherRecordEndsTheSubscriptionAndTheOtherRecord) {
  struct Case {
    const char* name;
    bool fan_deletes;  // the fan deletes users/{fan}/fan_of/{artist}; else the artist deletes
                       // users/{artist}/fans/{fan}
  };
  for (const Case& c : {Case{"fan side", true}, Case{"artist side", false}}) {
    SCOPED_TRACE(c.name);
    // substr(0, 3) gives "fan" or "art", so each case registers its own address.
    const Person fan = Register(std::string(c.name).substr(0, 3) + "@x.io", "Fan", false);
    ASSERT_EQ(Pay(Checkout(fan, artist_, true)).status, 303);
    const std::string removed = c.fan_deletes ? "users/" + fan.uid + "/fan_of/" + artist_.uid
                                              : "users/" + artist_.uid + "/fans/" + fan.uid;
    const std::string other = c.fan_deletes ? "users/" + artist_.uid + "/fans/" + fan.uid
                                            : "users/" + fan.uid + "/fan_of/" + artist_.uid;
    // The delete is a plain commit made as the owner of that record. No payment route is called,
    // yet the other record and the subscription still end.
    const HttpResponse deleted =
        client_->Post("/v1/commit", json{{"writes", {{{"delete", removed}}}}}.dump(),
                      As(c.fan_deletes ? fan : artist_));
    ASSERT_EQ(deleted.status, 200) << deleted.body;
    // BecomesAbsent is used for the other record rather than a single Read.
    EXPECT_TRUE(BecomesAbsent(other));
    EXPECT_EQ(ServiceRecord(Subscription(fan))["fields"]["status"], "ended");
  }
  // The artist's own record is never touched by these triggers.
  EXPECT_TRUE(Read("users/" + artist_.uid + "/fan_of/" + artist_.uid)["exists"]);
  EXPECT_EQ(server_->Log().find("failed"), std::string::npos) << server_->Log();
}

TEST_F(PaymentsSupportTest, DeletingPaymentDataEndsEverySupportAndKeepsAnonymousAmounts) {
  const Person fan = Register("finn@x.io", "Finn", false);
  const Person other_artist = Register("bo@x.io", "Bo", true);
  ASSERT_EQ(Pay(Checkout(fan, artist_, false)).status, 303);
  ASSERT_EQ(Pay(Checkout(fan, other_artist, true)).status, 303);
  // The artist also pays another artist, and has a payout account.
  ASSERT_EQ(Pay(Checkout(artist_, other_artist, false)).status, 303);
  const std::string onboarding =
      Call("createStripeAccountV2", json(nullptr), artist_).Json()["result"]["url"];
  ASSERT_EQ(PostForm(onboarding, {{"token", FormToken(Open(onboarding).body)},
                                  {"name", "Ava Artist"},
                                  {"address", "Street 1, Berlin"},
                                  {"iban", "DE89 3704 0044 0532 0130 00"}})
                .status,
            200);

  // deleteStripeDataV2 is called by the artist only. Fan and other_artist keep their accounts.
  const HttpResponse deleted = Call("deleteStripeDataV2", json(nullptr), artist_);
  ASSERT_EQ(deleted.status, 200) << deleted.body;
  // Every subscription the artist received or paid is gone, with both records of each.
  EXPECT_EQ(FanOf(fan), "");
  EXPECT_EQ(Fans(fan), "");
  // These are the artist's own payment to other_artist, checked from both sides.
  EXPECT_EQ(TierOf("users/" + artist_.uid + "/fan_of/" + other_artist.uid), "");
  EXPECT_EQ(TierOf("users/" + other_artist.uid + "/fans/" + artist_.uid), "");
  // Others' support of each other stays.
  EXPECT_EQ(TierOf("users/" + fan.uid + "/fan_of/" + other_artist.uid), "premium");
  // The self record is no payment data.
  EXPECT_TRUE(Read("users/" + artist_.uid + "/fan_of/" + artist_.uid)["exists"]);
  const json user = Read("users/" + artist_.uid)["fields"];
  for (const char* field : {"stripeAccountId", "isStripeOnboarded", "stripeCustomerId"}) {
    EXPECT_FALSE(user.contains(field)) << field;
  }
  // With the account fields gone, a dashboard link is refused again with 412.
  EXPECT_EQ(Call("getStripeDashboardLinkV2", json(nullptr), artist_).status, 412);
  // A second deletion finds nothing left and succeeds.
  EXPECT_EQ(Call("deleteStripeDataV2", json(nullptr), artist_).status, 200);

  // The payout account record stays with status "closed" but loses its identity data. The customer
  // record is removed outright.
  const json account = ServiceRecord("__payoutAccounts/" + artist_.uid);
  EXPECT_EQ(account["fields"]["status"], "closed");
  EXPECT_FALSE(account["fields"].contains("identity"));
  EXPECT_FALSE(ServiceRecord("__customers/" + artist_.uid)["exists"]);
  const std::vector<json> ledger = Ledger();
  // The ledger keeps all three payments but none with the artist's uid. The amounts add up to two
  // fan-tier payments of 100 cents and one premium of 349, 549 in all.
  ASSERT_EQ(ledger.size(), 3U);
  int64_t cents = 0;
  for (const json& entry : ledger) {
    EXPECT_NE(entry["fanUid"], artist_.uid);
    EXPECT_NE(entry["artistUid"], artist_.uid);
    cents += entry["amountCents"].get<int64_t>();
  }
  EXPECT_EQ(cents, 100 + 349 + 100);
  EXPECT_EQ(ledger[0]["fanUid"], fan.uid);
  // The artist received the payment in entry 0 and paid the one in entry 2. Both entries must
  // carry the same replacement id.
  EXPECT_EQ(ledger[2]["fanUid"], ledger[0]["artistUid"]) << "one anonymous id per person";
}

}  // namespace
}  // namespace lyravine::testing
