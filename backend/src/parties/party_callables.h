// The party callables of the client, for signed-in callers only, each with data {partyId}:
//
// - startListeningPartyV2 → null: the host starts the party (party_start.h);
// - joinListeningPartyV2 → null: admission to a live party (party_join.h);
// - createPartyCheckoutSessionV2 → {url} of a ticket checkout page (party_checkout.h).
#pragma once

#include <memory>

#include "core/status.h"
#include "functions/callable_registry.h"
#include "payments/payment_provider.h"

namespace lyravine::parties {

// Registers the callables, the ticket checkout over `provider`; already-exists when another
// area took a name.
Status RegisterPartyCallables(functions::CallableRegistry& callables,
                              std::shared_ptr<payments::PaymentProvider> provider);

}  // namespace lyravine::parties
