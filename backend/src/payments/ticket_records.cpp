/*
 * Builds the resource paths of a party and of a user's ticket, tells from a party's stored status
 * whether it still sells tickets, and derives the artist's ticket share and a payment's refund id.
 */
#include "payments/ticket_records.h"

#include "payments/payment_records.h"

namespace lyravine::payments {
namespace {

constexpr int64_t kTenthsPerCent = 10;
constexpr int64_t kArtistPercent = 85;
constexpr int64_t kPercent = 100;

}  // namespace

Result<ResourcePath> PartyRecordPath(std::string_view party_id) {
  return RecordPath("listeningParties", party_id);
}

Result<ResourcePath> TicketRecordPath(std::string_view uid, std::string_view party_id) {
  LV_RETURN_IF_ERROR(ValidateId(uid));
  LV_RETURN_IF_ERROR(ValidateId(party_id));
  // Both ids pass ValidateId before the path string is built, and either failing returns its
  // error.
  return ResourcePath::ParseDocument("users/" + std::string(uid) + "/purchasedParties/" +
                                     std::string(party_id));
}

bool PartyOnSale(const docs::DocumentRead& party) {
  const std::string status = TextOf(party, "status");
  return status == "scheduled" || status == "live";
}

int64_t TicketShareTenthCents(int64_t amount_cents) {
  // Multiplies before dividing so that only the final division truncates: 499 cents gives 4990 *
  // 85 / 100 = 4241.
  return amount_cents * kTenthsPerCent * kArtistPercent / kPercent;
}

std::string RefundId(std::string_view payment_id) { return "rf_" + std::string(payment_id); }

}  // namespace lyravine::payments
