/*
 * Runs the ticket checkout's checks in a fixed order, each ending the call with its own error,
 * then hands the buyer, the artist, the party, its price in cents and the call's addresses to the
 * payment provider for a checkout page.
 */
#include "parties/party_checkout.h"

#include "parties/party_records.h"

namespace lyravine::parties {

Result<std::string> OpenTicketCheckout(docs::Database& database,
                                       payments::PaymentProvider& provider, const std::string& uid,
                                       const std::string& party_id,
                                       const functions::CallContext& call) {
  LV_ASSIGN_OR_RETURN(Party party, ReadParty(database, party_id));
  const std::optional<int64_t> cents = party.price_cents();
  // An optional equals 0 only when it holds 0, so an empty price passes this check and is refused
  // below.
  if (cents == 0) return FailedPrecondition("This party is free.");
  if (party.IsHostSide(uid)) return FailedPrecondition("You are the host of this party.");
  if (!party.Upcoming()) return FailedPrecondition("This party is over.");
  LV_ASSIGN_OR_RETURN(ResourcePath ticket_path, TicketPath(uid, party_id));
  LV_ASSIGN_OR_RETURN(docs::DocumentRead ticket, database.Get(ticket_path));
  // A ticket record for this user and party means a ticket is already held.
  if (ticket.document) return FailedPrecondition("You already have a ticket for this party.");
  // Comes after the ticket check, so an empty price is reported only when every other check
  // passed.
  if (!cents) return FailedPrecondition("This party's price cannot be charged.");
  return provider.StartTicketCheckout({.buyer_uid = uid,
                                       .artist_uid = party.artist(),
                                       .party_id = party_id,
                                       .amount_cents = *cents,
                                       .return_origin = call.return_origin,
                                       .service_url = call.service_url});
}

}  // namespace lyravine::parties
