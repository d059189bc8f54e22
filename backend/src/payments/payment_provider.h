// The one seam between the product's payment callables and whoever takes the money. The service
// ships a local implementation (local_provider.h) with its own checkout, onboarding and
// dashboard pages; a hosted provider can take its place behind the same calls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/resource_path.h"
#include "core/status.h"
#include "payments/tier.h"

namespace lyravine::payments {

struct CheckoutRequest {
  std::string fan_uid;     // who pays
  std::string artist_uid;  // who is supported; empty for Gold, which buys from the platform
  Tier tier = Tier::kFan;
  // Where the browser goes after paying: `{return_origin}/#/success`.
  std::string return_origin;
  // The service's base address, for the checkout page's own address.
  std::string service_url;
};

// A ticket for one listening party, paid once (no renewal).
struct TicketCheckoutRequest {
  std::string buyer_uid;
  std::string artist_uid;  // the host, who receives the artist's share
  std::string party_id;
  int64_t amount_cents = 0;
  // Where the browser goes after paying: `{return_origin}/#/success?partyId={party_id}`.
  std::string return_origin;
  std::string service_url;
};

struct CancelRequest {
  std::string fan_uid;
  std::string artist_uid;
  // Set when a removed support record asked for the cancel: nothing happens once that record
  // exists again, so a late cancel never ends a support that was bought anew.
  std::optional<ResourcePath> removed_record;
};

class PaymentProvider {
 public:
  virtual ~PaymentProvider() = default;

  // Opens a checkout for one month of `tier`, renewed monthly; the address of its page.
  virtual Result<std::string> StartCheckout(const CheckoutRequest& request) = 0;

  // Opens a one-off checkout for a party ticket of `amount_cents`; the address of its page.
  // Paying it writes the ticket record and counts it on the party (see ticket_records.h).
  virtual Result<std::string> StartTicketCheckout(const TicketCheckoutRequest& request) = 0;

  // Refunds every paid ticket of the party that is not refunded yet, each in one commit: a
  // refund entry in the ledger and `refundedAt` on the ticket, which stays. Running it again
  // refunds nothing twice.
  virtual Status RefundPartyTickets(const std::string& party_id) = 0;

  // Stops the fan's subscription to the artist and removes both support records together.
  // Nothing to cancel is a success.
  virtual Status CancelSubscription(const CancelRequest& request) = 0;

  // Stops the user's Gold subscription and clears `isGoldMember` together. Nothing to cancel is
  // a success.
  virtual Status CancelGoldMembership(const std::string& uid) = 0;

  // Creates the user's payout account on the first call and reuses it after; the address of
  // its onboarding page. Records the account id on the user record.
  virtual Result<std::string> StartPayoutOnboarding(const std::string& uid,
                                                    const std::string& service_url) = 0;

  // The address of a short-lived read-only dashboard of the user's payout account;
  // failed-precondition until onboarding is finished.
  virtual Result<std::string> DashboardLink(const std::string& uid,
                                            const std::string& service_url) = 0;

  // Ends every subscription the user pays or receives (Gold too), closes the payout account, erases
  // card and payout identity and the payment fields of the user record; past payments stay in the
  // ledger under an anonymised id.
  virtual Status DeleteCustomerData(const std::string& uid) = 0;
};

}  // namespace lyravine::payments
