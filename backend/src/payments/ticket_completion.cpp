// Paying a listening-party ticket: one commit, conditioned on the session still being open and
// on the party and the ticket as read, writes the paid session, the ledger entry, the ticket,
// the party's `purchaseCount` + 1 and the host's "Bought a Ticket." notification. A second
// window of the same payer finds the ticket and charges nothing.
#include "notifications/notification_writes.h"
#include "payments/calendar.h"
#include "payments/checkout_session.h"
#include "payments/payment_records.h"
#include "payments/ticket_records.h"

namespace lyravine::payments {
namespace {

using State = CheckoutPage::State;

// The party and the payer's ticket record, read together; their versions condition the writes that
// follow, so a change between read and commit aborts the commit.
struct TicketReads {
  docs::DocumentRead party;
  docs::DocumentRead ticket;
};

Result<TicketReads> ReadTicketState(docs::Database& database, const std::string& buyer,
                                    const std::string& party_id) {
  LV_ASSIGN_OR_RETURN(ResourcePath party, PartyRecordPath(party_id));
  LV_ASSIGN_OR_RETURN(ResourcePath ticket, TicketRecordPath(buyer, party_id));
  LV_ASSIGN_OR_RETURN(std::vector<docs::DocumentRead> reads, database.GetAll({party, ticket}));
  // GetAll returns reads in the order asked: 0 is the party, 1 the ticket.
  return TicketReads{std::move(reads[0]), std::move(reads[1])};
}

// Why nothing is charged, with the record as read that decided it; nullopt when the payer may
// buy.
std::optional<std::pair<std::string, docs::Write>> RefusalOf(const TicketReads& reads) {
  // The ticket is checked first, so a payer who already holds a ticket to a party that has since
  // ended is told about the ticket. Each refusal carries a version check on the record that
  // decided it, so the refusal commits only while that record is still as read.
  if (reads.ticket.document) {
    return std::pair{std::string("You already have a ticket for this party. Nothing was charged."),
                     VerifyVersion(reads.ticket.path, reads.ticket.version)};
  }
  if (!PartyOnSale(reads.party)) {
    return std::pair{std::string("This party is over. Nothing was charged."),
                     VerifyVersion(reads.party.path, reads.party.version)};
  }
  return std::nullopt;
}

Result<std::vector<docs::Write>> PaidWrites(const SessionRead& read, const TicketReads& reads,
                                            Timestamp now) {
  const std::string buyer = TextOf(read.session, "fanUid");
  const std::string artist = TextOf(read.session, "artistUid");
  const CheckoutPage::Ticket& ticket = *read.page.ticket;
  // A new payment id on every attempt; the ledger entry is set with version 0, so it commits only
  // if no entry with that id exists.
  const std::string payment_id = NewSecretId("py_");
  LV_ASSIGN_OR_RETURN(ResourcePath ledger_path, RecordPath(kLedger, payment_id));

  std::vector<docs::Write> writes;
  // Conditioned on the session version read, so of two submits of the same session only one commit
  // can succeed and the other aborts.
  writes.push_back(UpdateIfVersion(
      read.session.path, Map{{"status", "paid"}, {"paymentId", payment_id}}, read.session.version));
  docs::Write entry =
      SetIfVersion(ledger_path,
                   Map{{"paymentId", payment_id},
                       {"kind", "ticket"},
                       {"fanUid", buyer},
                       {"artistUid", artist},
                       {"partyId", ticket.party_id},
                       {"amountCents", ticket.amount_cents},
                       {"currency", std::string(kCurrency)},
                       {"artistShareTenthCents", TicketShareTenthCents(ticket.amount_cents)},
                       {"sessionId", read.session.path.id()}},
                   0);
  StampCommitTime(entry, "createdAt");
  writes.push_back(std::move(entry));
  // Conditioned on the ticket as read, which RefusalOf found absent, so a ticket bought meanwhile
  // in another window aborts this commit instead of being overwritten.
  docs::Write held = SetIfVersion(
      reads.ticket.path, Map{{"partyId", ticket.party_id}, {"amountCents", ticket.amount_cents}},
      reads.ticket.version);
  StampCommitTime(held, "purchasedAt");
  writes.push_back(std::move(held));
  // The count is read plus one under the party's version: with 4 read, 5 is written, and if
  // another buyer commits first the version no longer matches, so this commit aborts instead of
  // also writing 5.
  writes.push_back(UpdateIfVersion(
      reads.party.path, Map{{"purchaseCount", IntegerOf(reads.party, "purchaseCount") + 1}},
      reads.party.version));
  LV_ASSIGN_OR_RETURN(std::vector<docs::Write> notice,
                      notifications::NotificationWrites({.to_uid = artist,
                                                         .sender_uid = buyer,
                                                         .tag = notifications::kTicketBoughtTag,
                                                         .song_id = "",
                                                         .artist_id = artist,
                                                         .date = now}));
  // The notification's writes join the same commit, so the host is notified exactly when the
  // ticket is paid.
  for (docs::Write& write : notice) writes.push_back(std::move(write));
  return writes;
}

}  // namespace

// An empty optional means a commit lost a race with another change and the caller may read again
// and retry; a page means the attempt is settled as paid, refused or with a card message; an error
// status is final.
Result<std::optional<CheckoutPage>> PayTicketOnce(docs::Database& database, SessionRead read,
                                                  const CardForm& card, Timestamp now) {
  CheckoutPage& page = read.page;
  LV_ASSIGN_OR_RETURN(TicketReads reads, ReadTicketState(database, TextOf(read.session, "fanUid"),
                                                         page.ticket->party_id));
  if (auto refusal = RefusalOf(reads)) {
    page.message = refusal->first;
    Result<docs::CommitResult> refused = database.Commit(
        {std::move(refusal->second),
         UpdateIfVersion(read.session.path, Map{{"status", "refused"}, {"message", page.message}},
                         read.session.version)});
    if (!refused.ok()) {
      if (Retryable(refused.status())) return std::optional<CheckoutPage>();
      return refused.status();
    }
    page.state = State::kRefused;
    return std::optional<CheckoutPage>(std::move(page));
  }
  // A card refused by CheckCard against today's date commits nothing: the session stays open and
  // the page comes back with the message and what was typed.
  if (Result<Card> checked = CheckCard(card, DateOf(now)); !checked.ok()) {
    page.message = checked.status().message();
    page.typed = card;
    // The security code is never sent back onto the page.
    page.typed.cvc.clear();
    return std::optional<CheckoutPage>(std::move(page));
  }
  LV_ASSIGN_OR_RETURN(std::vector<docs::Write> writes, PaidWrites(read, reads, now));
  Result<docs::CommitResult> committed = database.Commit(std::move(writes));
  if (!committed.ok()) {
    if (Retryable(committed.status())) return std::optional<CheckoutPage>();
    return committed.status();
  }
  page.state = State::kPaid;
  return std::optional<CheckoutPage>(std::move(page));
}

}  // namespace lyravine::payments
