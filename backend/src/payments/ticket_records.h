// What the payment service writes for a listening-party ticket, besides its own records:
//
//   users/{uid}/purchasedParties/{partyId}  the ticket: {partyId, purchasedAt, amountCents},
//                                           and `refundedAt` once refunded
//   listeningParties/{partyId}              `purchaseCount` + 1 with each ticket sold
//
// A ticket's ledger entry has kind "ticket" and `partyId`; its refund is one more entry, kind
// "refund", with the amounts negated, `refundOf` the ticket's payment id and the id
// "rf_{paymentId}", so that a ticket is refunded at most once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/resource_path.h"
#include "core/status.h"
#include "docs/database.h"

namespace lyravine::payments {

Result<ResourcePath> PartyRecordPath(std::string_view party_id);
Result<ResourcePath> TicketRecordPath(std::string_view uid, std::string_view party_id);

// Tickets are sold while the party is "scheduled" or "live".
bool PartyOnSale(const docs::DocumentRead& party);

// The artist's share of a ticket: 85 % (the platform keeps 15 %), in tenths of a cent, rounded
// down to a whole tenth: 1250 cents → 10625.
int64_t TicketShareTenthCents(int64_t amount_cents);

// The id of the refund entry of ledger entry `payment_id`.
std::string RefundId(std::string_view payment_id);

}  // namespace lyravine::payments
