// A checkout session as the checkout page's side of the local provider reads it, shared by the
// subscription payments (checkout_completion.cpp) and the ticket payments
// (ticket_completion.cpp).
#pragma once

#include <optional>
#include <string>

#include "core/status.h"
#include "docs/database.h"
#include "payments/card_check.h"
#include "payments/local_provider.h"

namespace lyravine::payments {

// The session and what its page shows before any post is looked at.
struct SessionRead {
  docs::DocumentRead session;
  CheckoutPage page;
};

// The session `id` (kGone when there is none, it expired or `id` cannot be one), with the names
// its page shows: the artist's for a subscription, the party's title for a ticket.
Result<SessionRead> ReadSession(docs::Database& database, const std::string& id, Timestamp now);

// One attempt at paying the open ticket session `read` with `card`: the page to answer, or
// nullopt when a record read changed before the commit and the attempt should be made again.
// A declined card writes nothing; a payer who holds the ticket already, or a party no longer on
// sale, is refused and charged nothing.
Result<std::optional<CheckoutPage>> PayTicketOnce(docs::Database& database, SessionRead read,
                                                  const CardForm& card, Timestamp now);

}  // namespace lyravine::payments
