// Tickets of a cancelled party are paid back: when a party's `status` becomes "cancelled" (the
// host's "Cancel Party", from any state), a trigger asks the payment provider to refund every
// paid ticket of it. The provider refunds each ticket at most once, so a party cancelled again
// (after a move to "ended", say) refunds nothing twice.
#pragma once

#include <memory>

#include "core/status.h"
#include "functions/trigger_dispatcher.h"
#include "payments/payment_provider.h"

namespace lyravine::parties {

Status AddTicketRefundTrigger(functions::TriggerDispatcher& triggers,
                              std::shared_ptr<payments::PaymentProvider> provider);

}  // namespace lyravine::parties
