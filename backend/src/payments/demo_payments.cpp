#include "payments/demo_payments.h"

#include <cstdio>

#include "payments/calendar.h"
#include "payments/card_check.h"
#include "payments/iban_check.h"
#include "payments/local_provider.h"

namespace lyravine::payments {
namespace {

constexpr int kCardYearsValid = 3;
constexpr int kYearDigits = 100;

std::string IdOf(const std::string& url) { return url.substr(url.rfind('/') + 1); }

// An expiry a few years ahead, as MM/YY.
std::string FutureExpiry(Timestamp now) {
  char text[8];
  std::snprintf(text, sizeof text, "12/%02d", (DateOf(now).year + kCardYearsValid) % kYearDigits);
  return text;
}

Status Pay(LocalPaymentProvider& provider, Clock& clock, const DemoSupport& support,
           const std::string& public_url) {
  LV_ASSIGN_OR_RETURN(std::string url, provider.StartCheckout({.fan_uid = support.fan,
                                                               .artist_uid = support.artist,
                                                               .tier = support.tier,
                                                               .return_origin = "lyravine://app",
                                                               .service_url = public_url}));
  const std::string id = IdOf(url);
  LV_ASSIGN_OR_RETURN(CheckoutPage shown, provider.ShowCheckout(id));
  LV_ASSIGN_OR_RETURN(CheckoutPage paid, provider.PayCheckout(id, shown.form_token,
                                                              {.number = kGoodTestCard,
                                                               .expiry = FutureExpiry(clock.Now()),
                                                               .cvc = "123",
                                                               .name = support.fan_name}));
  if (paid.state != CheckoutPage::State::kPaid) {
    return Internal("the demo checkout of " + support.fan + " for " + support.artist +
                    " was not paid: " + paid.message);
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
  for (const DemoSupport& support : cast.supports) {
    LV_RETURN_IF_ERROR(Pay(provider, clock, support, cast.public_url));
  }
  for (const DemoPayee& payee : cast.payees) {
    LV_RETURN_IF_ERROR(FinishOnboarding(provider, payee, cast.public_url));
  }
  return Status::Ok();
}

}  // namespace lyravine::payments
