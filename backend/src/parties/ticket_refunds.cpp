/*
 * Registers a trigger on party documents that asks the payment provider to refund a party's
 * tickets once its status turns "cancelled". The lambda holds the shared provider, so the provider
 * lives as long as the trigger.
 */
#include "parties/ticket_refunds.h"

#include <utility>

namespace lyravine::parties {
namespace {

// A missing document is not cancelled; the whole Value is compared, so only the text "cancelled"
// matches.
bool Cancelled(const std::optional<Document>& party) {
  if (!party) return false;
  const auto status = party->fields.find("status");
  return status != party->fields.end() && status->second == Value("cancelled");
}

}  // namespace

Status AddTicketRefundTrigger(functions::TriggerDispatcher& triggers,
                              std::shared_ptr<payments::PaymentProvider> provider) {
  return triggers.Add("partyTicketRefunds", "listeningParties/{partyId}",
                      [provider = std::move(provider)](const functions::TriggerEvent& event,
                                                       functions::FunctionContext&) -> Status {
                        // Only the move into "cancelled" refunds: a later write to a party already
                        // cancelled, or its deletion, does nothing.
                        if (!Cancelled(event.after) || Cancelled(event.before)) return Status::Ok();
                        return provider->RefundPartyTickets(event.path.id());
                      });
}

}  // namespace lyravine::parties
