// The listening parties area's registration: the party callables (party_callables.h) and the
// ticket refund trigger (ticket_refunds.h) over the payment provider, the reminder mail trigger
// (reminder_mails.h) over the service's outbox, and the service clock route
// (service_clock_route.h).
#pragma once

#include "core/status.h"
#include "http/feature_context.h"

namespace lyravine::parties {

Status RegisterParties(http::FeatureContext& context);

}  // namespace lyravine::parties
