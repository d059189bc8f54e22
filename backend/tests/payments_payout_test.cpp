// Payout accounts against the real server: onboarding through its page, then the read-only
// dashboard with the artist's balance.
#include <gtest/gtest.h>

#include "payments_fixture.h"

namespace lyravine::testing {
namespace {

using json = nlohmann::json;

// The third argument to Register is true only for the artist. The two other accounts are the
// paying fan and premium supporter used further down.
TEST_F(PaymentsTest, OnboardingThenTheDashboardShowsTheBalance) {
  const Person artist = Register("ava@x.io", "Ava", true);
  const Person fan = Register("finn@x.io", "Finn", false);
  const Person premium = Register("pia@x.io", "Pia", false);
  // Passing empty headers to CallWith sends no session, so the call is refused as unauthenticated
  // before any account exists.
  EXPECT_EQ(CallWith("createStripeAccountV2", json(nullptr), {}).status, 401);
  // Asking for a dashboard link with no payout account answers 412.
  EXPECT_EQ(Call("getStripeDashboardLinkV2", json(nullptr), artist).status, 412);

  const HttpResponse created = Call("createStripeAccountV2", json(nullptr), artist);
  ASSERT_EQ(created.status, 200) << created.body;
  const std::string account = Read("users/" + artist.uid)["fields"]["stripeAccountId"];
  // rfind with position 0 returns 0 only when the id begins with "acct_".
  EXPECT_EQ(account.rfind("acct_", 0), 0U);
  // A second call reuses the account.
  const std::string onboarding =
      Call("createStripeAccountV2", json(nullptr), artist).Json()["result"]["url"];
  EXPECT_EQ(Read("users/" + artist.uid)["fields"]["stripeAccountId"], account);
  // Having an account is not enough for a dashboard link. It still answers 412 until the
  // onboarding form has been completed.
  EXPECT_EQ(Call("getStripeDashboardLinkV2", json(nullptr), artist).status, 412);

  const HttpResponse form = Open(onboarding);
  ASSERT_EQ(form.status, 200);
  EXPECT_NE(form.body.find("DE89 3704 0044 0532 0130 00"), std::string::npos);
  // The same token is reused for both posts below, so a rejected post leaves it usable.
  const std::string token = FormToken(form.body);
  const HttpResponse bad = PostForm(
      onboarding,
      {{"token", token}, {"name", "Ava A"}, {"address", "Street 1"}, {"iban", "DE00 1234"}});
  // A rejected IBAN gives 422 and re-renders the form with the entered values. It writes no
  // onboarding flag.
  EXPECT_EQ(bad.status, 422);
  EXPECT_NE(bad.body.find("IBAN is not valid"), std::string::npos);
  EXPECT_NE(bad.body.find("value=\"Street 1\""), std::string::npos);
  EXPECT_FALSE(Read("users/" + artist.uid)["fields"].contains("isStripeOnboarded"));
  // This IBAN is written in lower case without spaces, and it is accepted.
  const HttpResponse done = PostForm(onboarding, {{"token", token},
                                                  {"name", "Ava A"},
                                                  {"address", "Street 1"},
                                                  {"iban", "de89370400440532013000"}});
  EXPECT_EQ(done.status, 200) << done.body;
  EXPECT_NE(done.body.find("Close window"), std::string::npos);
  EXPECT_EQ(Read("users/" + artist.uid)["fields"]["isStripeOnboarded"], true);

  // One fan and one premium payment: 0.635 € + 2.84 € = 3.475 €, of which 3.47 € are paid out.
  ASSERT_EQ(Pay(Checkout(fan, artist, false)).status, 303);
  ASSERT_EQ(Pay(Checkout(premium, artist, true)).status, 303);
  const HttpResponse link = Call("getStripeDashboardLinkV2", json(nullptr), artist);
  ASSERT_EQ(link.status, 200) << link.body;
  const HttpResponse dashboard = Open(link.Json()["result"]["url"]);
  ASSERT_EQ(dashboard.status, 200);
  // Only whole cents are paid out, so the 3.475 € earned shows as "3,47 €", with a decimal comma.
  EXPECT_NE(dashboard.body.find("<p id=\"balance\">3,47 €</p>"), std::string::npos)
      << dashboard.body;
  for (const char* text : {"Finn", "Pia", "Premium Fan", "0,635 €", "2,840 €", account.c_str()}) {
    EXPECT_NE(dashboard.body.find(text), std::string::npos) << text;
  }
  // The dashboard can't be framed, and its link answers GET only. An id that was never issued
  // gives 404.
  EXPECT_EQ(dashboard.Header("x-frame-options"), "DENY");
  EXPECT_EQ(client_->Post(TargetOf(link.Json()["result"]["url"]), "", {}).status, 405);
  EXPECT_EQ(Open(OwnOrigin() + "/pay/dashboard/dl_guess").status, 404);
}

}  // namespace
}  // namespace lyravine::testing
