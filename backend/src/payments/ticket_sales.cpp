// The local provider's ticket sales outside the checkout page: opening a ticket checkout and
// refunding the tickets of a cancelled party.
#include "core/limits.h"
#include "payments/local_provider.h"
#include "payments/payment_records.h"
#include "payments/ticket_records.h"
#include "query/query.h"

namespace lyravine::payments {
namespace {

// The ledger entries of the party's tickets.
Result<std::vector<Document>> TicketEntries(docs::Database& database, const std::string& party_id) {
  query::Query query;
  LV_ASSIGN_OR_RETURN(query.collection, ResourcePath::ParseCollection(kLedger));
  query.filters.push_back({FieldPath({"partyId"}), query::Operator::kEqual, Value(party_id)});
  query.filters.push_back({FieldPath({"kind"}), query::Operator::kEqual, Value("ticket")});
  return database.RunQuery(query);
}

// Refunds one ticket entry unless its refund exists: the refund entry (amounts negated) and
// `refundedAt` on the ticket when it still exists, in one commit. Retried while the records
// read change; a refund committed meanwhile by another run ends the work.
Status RefundOnce(docs::Database& database, const Document& paid) {
  const docs::DocumentRead entry{paid.path, paid, paid.version};
  const std::string payment_id = paid.path.id();
  LV_ASSIGN_OR_RETURN(ResourcePath refund_path, RecordPath(kLedger, RefundId(payment_id)));
  const std::string buyer = TextOf(entry, "fanUid");
  const std::string party_id = TextOf(entry, "partyId");
  LV_ASSIGN_OR_RETURN(ResourcePath ticket_path, TicketRecordPath(buyer, party_id));
  for (int attempt = 0; attempt < limits::kMaxServiceCommitAttempts; ++attempt) {
    LV_ASSIGN_OR_RETURN(std::vector<docs::DocumentRead> reads,
                        database.GetAll({refund_path, ticket_path}));
    if (reads[0].document) return Status::Ok();
    docs::Write refund =
        SetIfVersion(refund_path,
                     Map{{"paymentId", refund_path.id()},
                         {"kind", "refund"},
                         {"refundOf", payment_id},
                         {"fanUid", buyer},
                         {"artistUid", TextOf(entry, "artistUid")},
                         {"partyId", party_id},
                         {"amountCents", -IntegerOf(entry, "amountCents")},
                         {"currency", TextOf(entry, "currency")},
                         {"artistShareTenthCents", -IntegerOf(entry, "artistShareTenthCents")}},
                     0);
    StampCommitTime(refund, "createdAt");
    std::vector<docs::Write> writes{std::move(refund)};
    if (reads[1].document) {
      writes.push_back(UpdateIfVersion(ticket_path, Map{}, reads[1].version));
      StampCommitTime(writes.back(), "refundedAt");
    }
    Result<docs::CommitResult> committed = database.Commit(std::move(writes));
    if (committed.ok()) return Status::Ok();
    if (!Retryable(committed.status())) return committed.status();
  }
  return Status(Code::kAborted, "the ticket " + payment_id + " kept changing; not refunded yet");
}

}  // namespace

Result<std::string> LocalPaymentProvider::StartTicketCheckout(
    const TicketCheckoutRequest& request) {
  Map fields{{"kind", "ticket"},
             {"fanUid", request.buyer_uid},
             {"artistUid", request.artist_uid},
             {"partyId", request.party_id},
             {"amountCents", request.amount_cents}};
  return OpenCheckoutSession(std::move(fields), request.return_origin, request.service_url);
}

Status LocalPaymentProvider::RefundPartyTickets(const std::string& party_id) {
  LV_ASSIGN_OR_RETURN(std::vector<Document> tickets, TicketEntries(database_, party_id));
  Status first_failure = Status::Ok();
  for (const Document& ticket : tickets) {
    Status refunded = RefundOnce(database_, ticket);
    if (!refunded.ok() && first_failure.ok()) first_failure = refunded;
  }
  return first_failure;
}

}  // namespace lyravine::payments
