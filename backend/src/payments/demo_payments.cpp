/*
 * Drives the demo seed through the same LocalPaymentProvider calls a browser would make, so the
 * records it leaves are those of real checkouts and onboardings. Pay opens a checkout, shows it to
 * learn the form token, and posts the good test card with an expiry a few years ahead.
 * FinishOnboarding takes the same three steps for payout onboarding. SeedDemoPayments pays every
 * support in the cast's order before onboarding any payee, and GrantGoldForDemo runs one Gold
 * checkout; each builds its own provider on the given database and clock.
 */
#include "payments/demo_payments.h"

#include <cstdio>

#include "payments/calendar.h"
#include "payments/card_check.h"
#include "payments/iban_check.h"
#include "payments/local_provider.h"
#include "payments/payment_records.h"

namespace lyravine::payments {
namespace {

constexpr int kCardYearsValid = 3;
constexpr int kYearDigits = 100;
// Where the demo's paid pages would have sent the browser: the desktop app.
constexpr std::string_view kDemoReturnOrigin = "lyravine://app";

// The id is the last path segment, so "a/b/c" gives "c"; with no slash, rfind gives npos, npos + 1
// wraps to 0, and the whole string is kept.
std::string IdOf(const std::string& url) { return url.substr(url.rfind('/') + 1); }

// An expiry a few years ahead, as MM/YY.
std::string FutureExpiry(Timestamp now) {
  char text[8];
  // Two digits of the year three ahead, so a year ending in 98 gives "12/01"; the buffer holds
  // those five characters and the terminator.
  std::snprintf(text, sizeof text, "12/%02d", (DateOf(now).year + kCardYearsValid) % kYearDigits);
  return text;
}

// Opens the checkout of `request` and pays it with the good test card in `card_name`.
Status Pay(LocalPaymentProvider& provider, Clock& clock, const CheckoutRequest& request,
           const std::string& card_name) {
  LV_ASSIGN_OR_RETURN(std::string url, provider.StartCheckout(request));
  const std::string id = IdOf(url);
  // The checkout must be shown to learn the form token that PayCheckout compares against.
  LV_ASSIGN_OR_RETURN(CheckoutPage shown, provider.ShowCheckout(id));
  LV_ASSIGN_OR_RETURN(CheckoutPage paid, provider.PayCheckout(id, shown.form_token,
                                                              {.number = kGoodTestCard,
                                                               .expiry = FutureExpiry(clock.Now()),
                                                               .cvc = "123",
                                                               .name = card_name}));
  // A refusal means the payer already holds the tier and becomes failed-precondition; a declined
  // card, stale token or gone session leaves another state and becomes an internal error.
  if (paid.state == CheckoutPage::State::kRefused) return FailedPrecondition(paid.message);
  if (paid.state != CheckoutPage::State::kPaid) {
    return Internal("the demo " + std::string(TierName(request.tier)) + " checkout of " +
                    request.fan_uid + " was not paid: " + paid.message);
  }
  return Status::Ok();
}

Status FinishOnboarding(LocalPaymentProvider& provider, const DemoPayee& payee,
                        const std::string& public_url) {
  LV_ASSIGN_OR_RETURN(std::string onboarding,
                      provider.StartPayoutOnboarding(payee.artist, public_url));
  const std::string id = IdOf(onboarding);
  LV_ASSIGN_OR_RETURN(OnboardingPage shown, provider.ShowOnboarding(id));
  LV_ASSIGN_OR_RETURN(
      OnboardingPage done,
      provider.SubmitOnboarding(
          id, shown.form_token,
          {.name = payee.name, .address = "Kastanienallee 12, 10435 Berlin", .iban = kTestIban}));
  if (done.state != OnboardingPage::State::kDone) {
    return Internal("the demo onboarding of " + payee.artist + " did not finish: " + done.message);
  }
  return Status::Ok();
}

}  // namespace

Status SeedDemoPayments(docs::Database& database, Clock& clock, const DemoPaymentsCast& cast) {
  LocalPaymentProvider provider(database, clock);
  // Supports are paid in the cast's order, so a later premium support of the same pair pays as an
  // upgrade.
  for (const DemoSupport& support : cast.supports) {
    LV_RETURN_IF_ERROR(Pay(provider, clock,
                           {.fan_uid = support.fan,
                            .artist_uid = support.artist,
                            .tier = support.tier,
                            .return_origin = std::string(kDemoReturnOrigin),
                            .service_url = cast.public_url},
                           support.fan_name));
  }
  for (const DemoPayee& payee : cast.payees) {
    LV_RETURN_IF_ERROR(FinishOnboarding(provider, payee, cast.public_url));
  }
  return Status::Ok();
}

}  // namespace lyravine::payments

namespace lyravine::payments {

Status GrantGoldForDemo(docs::Database& database, const std::string& uid, Clock& clock) {
  LV_ASSIGN_OR_RETURN(ResourcePath user_path, UserPath(uid));
  LV_ASSIGN_OR_RETURN(docs::DocumentRead user, database.Get(user_path));
  // The Gold session needs no artist because ReadSession skips the artist lookup for the Gold
  // tier; the user's display name goes on the test card.
  LocalPaymentProvider provider(database, clock);
  // The address base only names the page, which nobody opens here.
  return Pay(provider, clock,
             {.fan_uid = uid,
              .artist_uid = "",
              .tier = Tier::kGold,
              .return_origin = std::string(kDemoReturnOrigin),
              .service_url = ""},
             DisplayName(user));
}

}  // namespace lyravine::payments
