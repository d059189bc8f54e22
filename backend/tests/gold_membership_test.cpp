// The Gold membership against the real server: only a paid Gold checkout makes a listener Gold,
// Gold is what lets a beat request through the access rules, a second post charges nothing, and
// a cancel or data deletion takes Gold away again. No client can grant it to itself.
#include <gtest/gtest.h>

#include "payments_fixture.h"

namespace lyravine::testing {
namespace {

using json = nlohmann::json;

class GoldMembershipTest : public PaymentsTest {
 protected:
  void SetUp() override {
    PaymentsTest::SetUp();
    producer_ = Register("theo@x.io", "Theo B", true);
    const HttpResponse uploaded = client_->Post("/v1/commit",
                                                json{{"writes",
                                                      {{{"set", BeatPath()},
                                                        {"fields",
                                                         {{"producer", "Theo B"},
                                                          {"title", "Night Drive"},
                                                          {"beatID", "b1"},
                                                          {"producerID", producer_.uid},
                                                          {"uid", producer_.uid}}}}}}}
                                                    .dump(),
                                                As(producer_));
    ASSERT_EQ(uploaded.status, 200) << uploaded.body;
  }

  std::string BeatPath() const { return "beats/user_beats/users/" + producer_.uid + "/beats/b1"; }

  // The listener's request for the producer's beat, as the beats view writes it; the answer's
  // status.
  int SendRequest(const Person& sender, const std::string& name) {
    const json request = {{"email", ""},
                          {"name", name},
                          {"requestDate", {{"$timestamp", 1}}},
                          {"beatID", "b1"},
                          {"producerID", producer_.uid},
                          {"producer", "Theo B"},
                          {"senderUID", sender.uid},
                          {"requestID", sender.uid}};
    return client_
        ->Post("/v1/commit",
               json{{"writes",
                     {{{"set", BeatPath() + "/requests/" + sender.uid}, {"fields", request}}}}}
                   .dump(),
               As(sender))
        .status;
  }

  // The address of a new Gold checkout page, asked for from the client in a browser.
  std::string GoldCheckout(const Person& buyer) {
    auto headers = As(buyer);
    headers.emplace("Origin", "http://localhost:5173");
    const HttpResponse answer = CallWith("createGoldCheckoutSessionV1", json::object(), headers);
    EXPECT_EQ(answer.status, 200) << answer.body;
    return answer.status == 200 ? answer.Json()["result"]["url"].get<std::string>() : "";
  }

  // `isGoldMember` as any reader sees it: absent reads as false.
  bool IsGold(const Person& person) {
    return Read("users/" + person.uid)["fields"].value("isGoldMember", false);
  }

  std::vector<json> GoldPayments(const Person& buyer) {
    std::vector<json> entries;
    for (const json& entry : Ledger()) {
      if (entry["fanUid"] == buyer.uid && entry["tier"] == "gold") entries.push_back(entry);
    }
    return entries;
  }

  Person producer_;
};

TEST_F(GoldMembershipTest, OnlyAPaidCheckoutMakesGoldAndGoldLetsARequestThrough) {
  const Person lia = Register("lia@x.io", "Lia", false);
  EXPECT_EQ(SendRequest(lia, "Lia"), 403) << "not Gold yet";

  const std::string url = GoldCheckout(lia);
  const std::string second_window = GoldCheckout(lia);
  const HttpResponse page = Open(url);
  ASSERT_EQ(page.status, 200) << page.body;
  for (const char* text : {"Gold membership", "5,00 € / month", "Pay 5,00 €"}) {
    EXPECT_NE(page.body.find(text), std::string::npos) << text;
  }
  EXPECT_FALSE(IsGold(lia)) << "opening the page grants nothing";

  // A double click: the second post finds the session paid and charges nothing.
  const std::string token = FormToken(page.body);
  const HttpResponse paid = PostForm(url, CardFields(token, "4242 4242 4242 4242"));
  ASSERT_EQ(paid.status, 303) << paid.body;
  EXPECT_EQ(paid.Header("location"), "http://localhost:5173/#/success");
  EXPECT_EQ(PostForm(url, CardFields(token, "4242 4242 4242 4242")).status, 303);

  EXPECT_TRUE(IsGold(lia));
  // A checkout opened in another window before paying finds Gold there and charges nothing.
  const HttpResponse refused = Pay(second_window);
  EXPECT_EQ(refused.status, 409) << refused.body;
  EXPECT_NE(refused.body.find("You are already a Gold member. Nothing was charged."),
            std::string::npos)
      << refused.body;
  const json record = Read("users/" + lia.uid)["fields"];
  EXPECT_EQ(record["name"], "Lia") << "merged into the record: " << record.dump();
  EXPECT_TRUE(record.contains("stripeCustomerId")) << record.dump();
  EXPECT_EQ(SendRequest(lia, "Lia"), 200);

  const HttpResponse again = Call("createGoldCheckoutSessionV1", json::object(), lia);
  EXPECT_EQ(again.status, 412) << again.body;
  EXPECT_EQ(again.Json()["error"]["message"], "You are already a Gold member.");

  const std::vector<json> payments = GoldPayments(lia);
  ASSERT_EQ(payments.size(), 1U);
  EXPECT_EQ(payments[0]["amountCents"], 500);
  EXPECT_EQ(payments[0]["currency"], "eur");
  EXPECT_EQ(payments[0]["artistShareTenthCents"], 0) << "the platform's revenue";
  EXPECT_EQ(payments[0]["artistUid"], "");
  const json subscription = ServiceRecord("__subscriptions/gold-" + lia.uid)["fields"];
  EXPECT_EQ(subscription["status"], "active");
  EXPECT_EQ(subscription["amountCents"], 500);
}

TEST_F(GoldMembershipTest, CancelEndsGoldAndTheRequestsItAllowed) {
  const Person lia = Register("lia@x.io", "Lia", false);
  ASSERT_EQ(Pay(GoldCheckout(lia)).status, 303);
  ASSERT_TRUE(IsGold(lia));

  const HttpResponse cancelled = Call("cancelGoldMembershipV1", json::object(), lia);
  EXPECT_EQ(cancelled.status, 200) << cancelled.body;
  EXPECT_FALSE(IsGold(lia));
  EXPECT_EQ(SendRequest(lia, "Lia"), 403);
  EXPECT_EQ(Call("cancelGoldMembershipV1", json::object(), lia).status, 200)
      << "nothing to cancel is a success";
  EXPECT_EQ(CallWith("cancelGoldMembershipV1", json::object(), {}).status, 401);
  const json subscription = ServiceRecord("__subscriptions/gold-" + lia.uid)["fields"];
  EXPECT_EQ(subscription["status"], "ended");
  EXPECT_EQ(subscription["endReason"], "cancelled");

  // Gold can be bought again after a cancel.
  ASSERT_EQ(Pay(GoldCheckout(lia)).status, 303);
  EXPECT_TRUE(IsGold(lia));
  EXPECT_EQ(GoldPayments(lia).size(), 2U);
}

TEST_F(GoldMembershipTest, GoldNeedsNoUserRecordAndDataDeletionEndsIt) {
  // An account whose record is missing still buys Gold; the record then holds only what the
  // payment wrote.
  const HttpResponse signed_up =
      client_->Post("/auth/v1/signUp", json{{"email", "max@x.io"}, {"password", "secret1"}}.dump());
  ASSERT_EQ(signed_up.status, 200) << signed_up.body;
  const Person max{signed_up.Json()["user"]["uid"], signed_up.Json()["idToken"]};
  ASSERT_EQ(Pay(GoldCheckout(max)).status, 303);
  EXPECT_TRUE(IsGold(max));

  const HttpResponse deleted = Call("deleteStripeDataV2", json::object(), max);
  ASSERT_EQ(deleted.status, 200) << deleted.body;
  EXPECT_FALSE(IsGold(max));
  EXPECT_FALSE(Read("users/" + max.uid)["fields"].contains("stripeCustomerId"));
  EXPECT_FALSE(ServiceRecord("__subscriptions/gold-" + max.uid)["exists"]);
  for (const json& entry : Ledger()) {
    EXPECT_NE(entry["fanUid"], max.uid) << "the ledger keeps the amount under another id";
  }
}

TEST_F(GoldMembershipTest, NoClientWritesGoldItself) {
  const Person lia = Register("lia@x.io", "Lia", false);
  const auto commit = [&](const json& write) {
    return client_->Post("/v1/commit", json{{"writes", {write}}}.dump(), As(lia)).status;
  };
  EXPECT_EQ(
      commit({{"set", "users/" + lia.uid}, {"fields", {{"isGoldMember", true}}}, {"merge", true}}),
      403);
  EXPECT_FALSE(IsGold(lia));
  EXPECT_EQ(SendRequest(lia, "Lia"), 403);

  // Registration cannot bring Gold along either.
  const HttpResponse signed_up =
      client_->Post("/auth/v1/signUp", json{{"email", "ben@x.io"}, {"password", "secret1"}}.dump());
  ASSERT_EQ(signed_up.status, 200) << signed_up.body;
  const Person ben{signed_up.Json()["user"]["uid"], signed_up.Json()["idToken"]};
  EXPECT_EQ(
      client_
          ->Post("/v1/commit",
                 json{{"writes",
                       {{{"set", "users/" + ben.uid},
                         {"fields", {{"uid", ben.uid}, {"name", "Ben"}, {"isGoldMember", true}}}}}}}
                     .dump(),
                 As(ben))
          .status,
      403);

  // A Gold member cannot take it off the record either: only the cancel does.
  ASSERT_EQ(Pay(GoldCheckout(lia)).status, 303);
  EXPECT_EQ(
      commit({{"set", "users/" + lia.uid}, {"fields", {{"isGoldMember", false}}}, {"merge", true}}),
      403);
  EXPECT_TRUE(IsGold(lia));
}

}  // namespace
}  // namespace lyravine::testing
