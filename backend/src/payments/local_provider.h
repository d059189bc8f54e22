// The service's own payment stand-in: a real, working provider whose state lives in the
// reserved collections of payment_records.h and whose pages (pay_pages.h) take test cards,
// payout details and show the dashboard. Every change that money depends on is one commit
// conditioned on the versions it read, retried a few times on a conflict.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "docs/database.h"
#include "payments/card_check.h"
#include "payments/payment_provider.h"

namespace lyravine::payments {

// What the checkout page shows after a visit or a post.
struct CheckoutPage {
  enum class State {
    kOpen,       // the form (with `message` when the last post was refused)
    kPaid,       // paid: the page sends the browser to `{return_origin}/#/success` (with
                 // `?partyId=` for a ticket)
    kCancelled,  // cancelled by the payer; nothing was charged
    kRefused,    // the tier (or a higher one) was already active, the ticket held already or
                 // the party over; nothing was charged
    kStale,      // the form's token is not the session's current one; nothing was charged
    kGone,       // no such session, or it expired
  };
  // What a ticket session sells; `tier` means nothing then.
  struct Ticket {
    std::string party_id;
    std::string party_title;
    int64_t amount_cents = 0;
  };
  State state = State::kGone;
  std::string artist_name;  // empty for Gold; the host for a ticket
  Tier tier = Tier::kFan;
  std::optional<Ticket> ticket;
  std::string form_token;
  std::string return_origin;
  std::string message;
  CardForm typed;  // what the payer typed, without the CVC
};

// The onboarding page.
struct OnboardingForm {
  std::string name;
  std::string address;
  std::string iban;
};
struct OnboardingPage {
  enum class State { kOpen, kDone, kStale, kGone };
  State state = State::kGone;
  std::string account_id;
  std::string form_token;
  std::string message;
  OnboardingForm typed;
};

// The read-only dashboard.
struct DashboardPage {
  struct Supporter {
    std::string name;
    Tier tier = Tier::kFan;
  };
  struct Payment {
    Timestamp at;
    std::string kind;
    Tier tier = Tier::kFan;
    int64_t amount_cents = 0;
    int64_t share_tenth_cents = 0;
  };
  bool found = false;  // false: unknown or expired address
  std::string account_name;
  std::string account_id;
  int64_t balance_cents = 0;
  std::vector<Supporter> supporters;
  std::vector<Payment> payments;
};

// What one run of the renewal step did.
struct RenewalReport {
  int charged = 0;
  int ended = 0;
};

class LocalPaymentProvider final : public PaymentProvider {
 public:
  // `database` and `clock` must outlive the provider.
  LocalPaymentProvider(docs::Database& database, Clock& clock)
      : database_(database), clock_(clock) {}

  Result<std::string> StartCheckout(const CheckoutRequest& request) override;
  Result<std::string> StartTicketCheckout(const TicketCheckoutRequest& request) override;
  Status RefundPartyTickets(const std::string& party_id) override;
  Status CancelSubscription(const CancelRequest& request) override;
  Status CancelGoldMembership(const std::string& uid) override;
  Result<std::string> StartPayoutOnboarding(const std::string& uid,
                                            const std::string& service_url) override;
  Result<std::string> DashboardLink(const std::string& uid,
                                    const std::string& service_url) override;
  Status DeleteCustomerData(const std::string& uid) override;

  // The checkout page of session `id`; an open session gets a new form token.
  Result<CheckoutPage> ShowCheckout(const std::string& id);
  // Pays session `id` with `card`: one commit conditioned on the session still being open
  // writes the paid session, the ledger entry, the subscription, the customer and
  // `stripeCustomerId`, and what was bought: both support records and the artist's "new fan"
  // notification when the payer did not support the artist before, or `isGoldMember` true for
  // Gold. A ticket writes the paid session, the ledger entry, the ticket, `purchaseCount` + 1
  // and the host's "Bought a Ticket." notification instead (see ticket_records.h). A post for a
  // paid session charges nothing and answers kPaid.
  Result<CheckoutPage> PayCheckout(const std::string& id, const std::string& form_token,
                                   const CardForm& card);
  // Marks an open session cancelled; charges nothing.
  Result<CheckoutPage> CancelCheckout(const std::string& id, const std::string& form_token);

  // The onboarding page of session `id`; an open session gets a new form token.
  Result<OnboardingPage> ShowOnboarding(const std::string& id);
  // Stores valid payout details on the account and sets `isStripeOnboarded` on the user record.
  Result<OnboardingPage> SubmitOnboarding(const std::string& id, const std::string& form_token,
                                          const OnboardingForm& form);

  // The dashboard behind `token`.
  Result<DashboardPage> ShowDashboard(const std::string& token);

  // Charges every active subscription (support and Gold) whose renewal is due by the clock's
  // now to its saved card; one that cannot be charged (no card, card expired) ends like a
  // cancel.
  Result<RenewalReport> RenewDue();

  // The ledger, oldest first.
  Result<std::vector<Document>> Ledger();

 private:
  // Stores an open checkout session of `fields` (what is bought, by whom, for how much) with
  // the lifecycle every session shares; the address of its page.
  Result<std::string> OpenCheckoutSession(Map fields, const std::string& return_origin,
                                          const std::string& service_url);

  docs::Database& database_;
  Clock& clock_;
};

}  // namespace lyravine::payments
