#include "parties/register_parties.h"

#include <memory>

#include "http/log.h"
#include "parties/party_callables.h"
#include "parties/reminder_mails.h"
#include "parties/service_clock_route.h"
#include "parties/ticket_refunds.h"
#include "payments/local_provider.h"

namespace lyravine::parties {

Status RegisterParties(http::FeatureContext& context) {
  // The local provider keeps all its state in the store, so this instance and the payments
  // area's act as one.
  std::shared_ptr<payments::PaymentProvider> provider =
      std::make_shared<payments::LocalPaymentProvider>(context.database, context.clock);
  LV_RETURN_IF_ERROR(RegisterPartyCallables(context.callables, provider));
  LV_RETURN_IF_ERROR(AddTicketRefundTrigger(context.triggers, provider));
  LV_RETURN_IF_ERROR(AddReminderMailTrigger(context.triggers, context.outbox, http::LogEvent));
  context.routes.push_back(std::make_unique<ServiceClockRoute>(context.clock));
  return Status::Ok();
}

}  // namespace lyravine::parties
