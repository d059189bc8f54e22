// When either support record of a fan F and an artist A (F ≠ A) is deleted — by account
// deletion, an operator, or a cancel — the pair's subscription stops and the other record goes
// too. Running it again, or after a cancel that removed both, changes nothing; a record made
// again since (a new checkout) is left alone.
#pragma once

#include <memory>

#include "core/status.h"
#include "functions/trigger_dispatcher.h"
#include "payments/payment_provider.h"

namespace lyravine::payments {

Status AddSupportRemovalTriggers(functions::TriggerDispatcher& triggers,
                                 const std::shared_ptr<PaymentProvider>& provider);

}  // namespace lyravine::payments
