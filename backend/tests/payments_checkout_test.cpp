// Checkouts through the payment pages against the real server: every outcome a payer can meet,
// what each leaves in the ledger and the support records, and where a paid page sends the
// browser back to.
#include <gtest/gtest.h>

#include "payments_fixture.h"

namespace lyravine::testing {
namespace {

// Where a paid checkout page sends the browser: a web origin by a 303 redirect; the desktop
// app's own scheme, to which browsers refuse HTTP redirects, by a page that moves on by itself.
std::string ReturnAddress(const HttpResponse& paid) {
  if (paid.status == 303) return paid.Header("location");
  EXPECT_EQ(paid.status, 200) << paid.body;
  EXPECT_EQ(paid.Header("location"), "");
  constexpr std::string_view kRefresh = "<meta http-equiv=\"refresh\" content=\"0;url=";
  const std::size_t at = paid.body.find(kRefresh);
  if (at == std::string::npos) return "no return address in: " + paid.body;
  const std::size_t from = at + kRefresh.size();
  return paid.body.substr(from, paid.body.find('"', from) - from);
}

using json = nlohmann::json;

enum class Flow {
  kPay,           // open the page and pay with the good test card
  kPayDeclined,   // pay with the declined test card
  kExpired,       // the session expires before the page is opened
  kPayTwice,      // the same form posted twice (a double click, a reload)
  kStaleToken,    // the page opened again; the older form is posted
  kSecondWindow,  // two checkouts opened; the first is paid, then the second
  kRefusedCall,   // the callable refuses to open a checkout
};

struct CheckoutCase {
  const char* name;
  const char* held;  // what the fan holds before: "", "fan" or "premium"
  bool premium;      // the checkout asked for
  bool self;         // the artist checks out themself
  Flow flow;
  int status;               // of the last page, or of the refused call
  std::string text;         // part of that answer
  std::string fan_of_tier;  // users/{fan}/fan_of/{artist} afterwards ("" absent)
  std::string fans_tier;    // users/{artist}/fans/{fan} afterwards
  std::size_t payments;     // ledger entries of the pair
  std::size_t new_fan_notices;
};

const CheckoutCase kCases[] = {
    {"good", "", false, false, Flow::kPay, 303, "", "fan", "fan", 1, 1},
    {"declined", "", false, false, Flow::kPayDeclined, 422, "Your card was declined.", "", "", 0,
     0},
    {"expired session", "", false, false, Flow::kExpired, 404, "unknown or has expired", "", "", 0,
     0},
    {"posted twice", "", false, false, Flow::kPayTwice, 303, "", "fan", "fan", 1, 1},
    {"stale form token", "", false, false, Flow::kStaleToken, 409, "Nothing was charged", "", "", 0,
     0},
    {"second session after a paid one", "", false, false, Flow::kSecondWindow, 409,
     "You already support Artist second session after a paid one as a fan.", "fan", "fan", 1, 1},
    {"upgrade fan to premium", "fan", true, false, Flow::kPay, 303, "", "premium", "premium", 2, 1},
    {"premium fan asks for fan", "premium", false, false, Flow::kRefusedCall, 412,
     "You already support Artist premium fan asks for fan as a premium fan.", "premium", "premium",
     1, 1},
    {"premium fan asks for premium", "premium", true, false, Flow::kRefusedCall, 412,
     "You already support", "premium", "premium", 1, 1},
    {"self", "", false, true, Flow::kRefusedCall, 412, "You cannot support yourself.", "fan", "", 0,
     0},
};

class PaymentsCheckoutTest : public PaymentsTest {
 protected:
  // Moves the session of `url` past its expiry, as 30 minutes would.
  void Expire(const std::string& url) {
    const std::string path = "__checkoutSessions/" + url.substr(url.rfind('/') + 1);
    json fields = ServiceRecord(path)["fields"];
    fields["expiresAt"] = {{"$timestamp", 1}};
    Operator({"docs", "set", path, fields.dump()});
  }

  // Runs the case's flow; the last answer the payer saw.
  HttpResponse Run(const CheckoutCase& c, const Person& fan, const Person& artist) {
    if (c.flow == Flow::kRefusedCall) {
      return Call(c.premium ? "createPremiumCheckoutSessionV2" : "createCheckoutSessionV2",
                  {{"artistUid", artist.uid}}, fan);
    }
    const std::string url = Checkout(fan, artist, c.premium);
    switch (c.flow) {
      case Flow::kPay:
        return Pay(url);
      case Flow::kPayDeclined:
        return Pay(url, "4000 0000 0000 0002");
      case Flow::kExpired: {
        const std::string token = FormToken(Open(url).body);
        Expire(url);
        EXPECT_EQ(PostForm(url, CardFields(token, "4242424242424242")).status, 404);
        return Open(url);
      }
      case Flow::kPayTwice: {
        const std::string token = FormToken(Open(url).body);
        EXPECT_EQ(PostForm(url, CardFields(token, "4242424242424242")).status, 303);
        return PostForm(url, CardFields(token, "4242424242424242"));
      }
      case Flow::kStaleToken: {
        const std::string older = FormToken(Open(url).body);
        EXPECT_EQ(Open(url).status, 200);
        return PostForm(url, CardFields(older, "4242424242424242"));
      }
      case Flow::kSecondWindow: {
        const std::string second = Checkout(fan, artist, c.premium);
        EXPECT_EQ(Pay(url).status, 303);
        return Pay(second);
      }
      case Flow::kRefusedCall:
        break;
    }
    return {};
  }
};

TEST_F(PaymentsCheckoutTest, EachOutcomeChargesAndRecordsExactlyWhatItSays) {
  struct Pair {
    Person fan;
    Person artist;
  };
  std::vector<Pair> pairs;
  for (const CheckoutCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const Person artist = Register(std::string("a") + std::to_string(pairs.size()) + "@x.io",
                                   std::string("Artist ") + c.name, true);
    const Person fan =
        c.self ? artist
               : Register(std::string("f") + std::to_string(pairs.size()) + "@x.io", "Fan", false);
    pairs.push_back({fan, artist});
    if (!std::string(c.held).empty()) {
      ASSERT_EQ(Pay(Checkout(fan, artist, std::string(c.held) == "premium")).status, 303);
    }

    const HttpResponse answer = Run(c, fan, artist);
    EXPECT_EQ(answer.status, c.status) << answer.body;
    EXPECT_NE(answer.body.find(c.text), std::string::npos) << answer.body;
    if (c.status == 303) {
      EXPECT_EQ(answer.Header("location"), "http://localhost:5173/#/success");
    }
    if (c.flow == Flow::kRefusedCall) {
      EXPECT_EQ(answer.Json()["error"]["message"].get<std::string>().find(c.text), 0U);
    }
    EXPECT_EQ(TierOf("users/" + fan.uid + "/fan_of/" + artist.uid), c.fan_of_tier);
    EXPECT_EQ(TierOf("users/" + artist.uid + "/fans/" + fan.uid), c.fans_tier);
    if (!c.fans_tier.empty()) {
      EXPECT_TRUE(Read("users/" + artist.uid + "/fans/" + fan.uid)["fields"]["became_at"].contains(
          "$timestamp"));
    }
    const json payer = Read("users/" + fan.uid)["fields"];
    EXPECT_EQ(payer.contains("stripeCustomerId"), c.payments > 0) << payer.dump();
    EXPECT_EQ(NewFanNotices(artist).size(), c.new_fan_notices);
  }

  const std::vector<json> ledger = Ledger();
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    const CheckoutCase& c = kCases[i];
    SCOPED_TRACE(c.name);
    std::vector<json> entries;
    for (const json& entry : ledger) {
      if (entry["fanUid"] == pairs[i].fan.uid && entry["artistUid"] == pairs[i].artist.uid) {
        entries.push_back(entry);
      }
    }
    ASSERT_EQ(entries.size(), c.payments);
    if (entries.empty()) continue;
    // The last payment is for the tier the support records name.
    const json& last = entries.back();
    EXPECT_EQ(last["tier"], c.fans_tier);
    EXPECT_EQ(last["amountCents"], c.fans_tier == "premium" ? 349 : 100);
    EXPECT_EQ(last["artistShareTenthCents"], c.fans_tier == "premium" ? 2840 : 635);
    EXPECT_EQ(last["currency"], "eur");
    EXPECT_EQ(last["kind"], "checkout");
  }
}

TEST_F(PaymentsCheckoutTest, ThePageShowsTheOfferAndIsServedOnlyAsItsOwnWindow) {
  const Person artist = Register("ava@x.io", "Ava Lux", true);
  const Person fan = Register("finn@x.io", "Finn", false);
  const HttpResponse page = Open(Checkout(fan, artist, true));
  ASSERT_EQ(page.status, 200);
  for (const char* text : {"Ava Lux", "Premium Fan", "3,49 €", "4242 4242 4242 4242",
                           "4000 0000 0000 0002", "Cancel"}) {
    EXPECT_NE(page.body.find(text), std::string::npos) << text;
  }
  EXPECT_EQ(page.Header("x-frame-options"), "DENY");
  EXPECT_NE(page.Header("content-security-policy").find("frame-ancestors 'none'"),
            std::string::npos);
  EXPECT_EQ(page.Header("content-type"), "text/html; charset=utf-8");

  // A bad card keeps what was typed, except the CVC, and names the problem.
  const HttpResponse typo =
      PostForm(Checkout(fan, artist, false),
               {{"token", ""}, {"action", "pay"}, {"number", "4242"}, {"expiry", "12/39"}});
  EXPECT_EQ(typo.status, 409) << "a form without its token is stale";
  const std::string url = Checkout(fan, artist, false);
  const std::string token = FormToken(Open(url).body);
  const HttpResponse bad = PostForm(url, {{"token", token},
                                          {"action", "pay"},
                                          {"number", "4242 4242 4242 4241"},
                                          {"expiry", "12/39"},
                                          {"cvc", "987"},
                                          {"name", "Finn <b>"}});
  EXPECT_EQ(bad.status, 422);
  EXPECT_NE(bad.body.find("Your card number is invalid."), std::string::npos);
  EXPECT_NE(bad.body.find("value=\"4242 4242 4242 4241\""), std::string::npos);
  EXPECT_NE(bad.body.find("value=\"Finn &lt;b&gt;\""), std::string::npos);
  EXPECT_EQ(bad.body.find("987"), std::string::npos);

  // Cancel charges nothing, and the session stays cancelled.
  const HttpResponse cancelled = PostForm(url, {{"token", token}, {"action", "cancel"}});
  EXPECT_EQ(cancelled.status, 200);
  EXPECT_NE(cancelled.body.find("Nothing was charged"), std::string::npos);
  EXPECT_EQ(PostForm(url, CardFields(token, "4242424242424242")).status, 200);
  EXPECT_EQ(TierOf("users/" + fan.uid + "/fan_of/" + artist.uid), "");
  EXPECT_EQ(Open(OwnOrigin() + "/pay/checkout/cs_unknown").status, 404);
  EXPECT_TRUE(Ledger().empty());
}

TEST_F(PaymentsCheckoutTest, APaidPageReturnsOnlyToTheCallingAppOrigin) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> headers;
    json extra;  // members a caller might add to steer the return address
    std::string location;
  };
  const std::vector<Case> cases = {
      {"allowed Origin",
       {{"Origin", "http://localhost:5173"}},
       json::object(),
       "http://localhost:5173/#/success"},
      {"no Origin", {}, json::object(), "lyravine://app/#/success"},
      {"address in the body",
       {},
       {{"returnUrl", "https://evil.example"}, {"origin", "x"}},
       "lyravine://app/#/success"},
      {"the service's own origin",
       {{"Origin", OwnOrigin()}},
       json::object(),
       "lyravine://app/#/success"},
  };
  const Person artist = Register("ava@x.io", "Ava", true);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Person fan = Register("fan" + std::to_string(n++) + "@x.io", "Fan", false);
    std::map<std::string, std::string> headers = c.headers;
    headers.merge(As(fan));
    json data = c.extra;
    data["artistUid"] = artist.uid;
    const HttpResponse call = CallWith("createCheckoutSessionV2", data, headers);
    ASSERT_EQ(call.status, 200) << call.body;
    EXPECT_EQ(ReturnAddress(Pay(call.Json()["result"]["url"])), c.location);
  }
  std::map<std::string, std::string> foreign = As(Register("eve@x.io", "Eve", false));
  foreign["Origin"] = "https://evil.example";
  EXPECT_EQ(CallWith("createCheckoutSessionV2", {{"artistUid", artist.uid}}, foreign).status, 403);
}

TEST_F(PaymentsCheckoutTest, RefusesStrangersAndMalformedArtists) {
  const Person fan = Register("finn@x.io", "Finn", false);
  const Person listener = Register("lou@x.io", "Lou", false);
  EXPECT_EQ(CallWith("createCheckoutSessionV2", {{"artistUid", listener.uid}}, {}).status, 401);
  struct Case {
    json data;
    int status;
    std::string message;
  };
  const std::vector<Case> cases = {
      {json::object(), 400, "artistUid"},
      {{{"artistUid", 5}}, 400, "artistUid"},
      {{{"artistUid", ""}}, 400, "artistUid"},
      {{{"artistUid", std::string(1501, 'a')}}, 400, "artistUid"},
      {{{"artistUid", "a/b"}}, 400, "artistUid"},
      {{{"artistUid", "nobody"}}, 404, "This artist does not exist."},
      {{{"artistUid", listener.uid}}, 412, "Only artists can be supported."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data.dump().substr(0, 60));
    for (const char* name : {"createCheckoutSessionV2", "createPremiumCheckoutSessionV2"}) {
      const HttpResponse answer = Call(name, c.data, fan);
      EXPECT_EQ(answer.status, c.status) << answer.body;
      EXPECT_EQ(answer.Json()["error"]["message"].get<std::string>().find(c.message), 0U)
          << answer.body;
    }
  }
}

}  // namespace
}  // namespace lyravine::testing
