// Selling a ticket: the checks before a ticket checkout opens, then the payment provider's
// ticket checkout for the party's price in whole cents.
#pragma once

#include <string>

#include "core/status.h"
#include "docs/database.h"
#include "functions/call_context.h"
#include "payments/payment_provider.h"

namespace lyravine::parties {

// The address of a ticket checkout page for `uid`. not-found "This party does not exist.";
// failed-precondition "This party is free.", "You are the host of this party." (the host side),
// "This party is over." (neither scheduled nor live), "You already have a ticket for this
// party." or "This party's price cannot be charged.".
Result<std::string> OpenTicketCheckout(docs::Database& database,
                                       payments::PaymentProvider& provider, const std::string& uid,
                                       const std::string& party_id,
                                       const functions::CallContext& call);

}  // namespace lyravine::parties
