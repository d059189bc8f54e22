/*
 * Turns a stored checkout session into the page state that both the subscription and the ticket
 * payment paths start from. ReadSession fetches the session record and copies its tier, return
 * origin, form token and message. It then adds the names the page shows: the party title from the
 * party record for a ticket, and the artist's display name for any session whose tier is not Gold.
 * Last, the session's status sets the page state, and an open session counts as open only while
 * now is before expiresAt.
 */
#include "payments/checkout_session.h"

#include "payments/payment_records.h"
#include "payments/ticket_records.h"

namespace lyravine::payments {
namespace {

using State = CheckoutPage::State;

// What a ticket session's page names: the party's title as it reads now.
Result<CheckoutPage::Ticket> ReadTicketOffer(docs::Database& database,
                                             const docs::DocumentRead& session) {
  // The amount is the session's own, fixed when the session was opened, while the title is read
  // from the party record on every read.
  CheckoutPage::Ticket ticket{.party_id = TextOf(session, "partyId"),
                              .party_title = "",
                              .amount_cents = IntegerOf(session, "amountCents")};
  LV_ASSIGN_OR_RETURN(ResourcePath party_path, PartyRecordPath(ticket.party_id));
  LV_ASSIGN_OR_RETURN(docs::DocumentRead party, database.Get(party_path));
  ticket.party_title = TextOf(party, "title");
  return ticket;
}

}  // namespace

Result<SessionRead> ReadSession(docs::Database& database, const std::string& id, Timestamp now) {
  SessionRead read;
  Result<ResourcePath> path = RecordPath(kCheckoutSessions, id);
  // No store read is made, and the page keeps its constructed state, which callers treat as kGone.
  if (!path.ok()) return read;  // an id that cannot exist: kGone
  LV_ASSIGN_OR_RETURN(read.session, database.Get(*path));
  if (!read.session.document) return read;
  CheckoutPage& page = read.page;
  // A missing or unknown tier reads as kFan, which also sends ticket sessions through the artist
  // lookup below.
  page.tier = ParseTier(TextOf(read.session, "tier")).value_or(Tier::kFan);
  page.return_origin = TextOf(read.session, "returnOrigin");
  page.form_token = TextOf(read.session, "formToken");
  page.message = TextOf(read.session, "message");
  if (TextOf(read.session, "kind") == "ticket") {
    LV_ASSIGN_OR_RETURN(page.ticket, ReadTicketOffer(database, read.session));
  }
  if (page.tier != Tier::kGold) {
    LV_ASSIGN_OR_RETURN(ResourcePath artist, UserPath(TextOf(read.session, "artistUid")));
    LV_ASSIGN_OR_RETURN(docs::DocumentRead artist_record, database.Get(artist));
    page.artist_name = DisplayName(artist_record);
  }
  const std::string status = TextOf(read.session, "status");
  const std::optional<Timestamp> expires = TimeOf(read.session, "expiresAt");
  if (status == "paid") {
    page.state = State::kPaid;
  } else if (status == "cancelled") {
    page.state = State::kCancelled;
  } else if (status == "refused") {
    page.state = State::kRefused;
  } else if (status == "open" && expires && now < *expires) {
    page.state = State::kOpen;
  }
  return read;
}

}  // namespace lyravine::payments
