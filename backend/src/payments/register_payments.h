// The payments area's registration: the local payment provider behind the payment callables
// (payment_callables.h), the support-removal triggers (support_trigger.h), the pages under
// /pay/ (pay_pages.h) and the monthly renewal job.
#pragma once

#include "core/status.h"
#include "http/feature_context.h"

namespace lyravine::payments {

Status RegisterPayments(http::FeatureContext& context);

}  // namespace lyravine::payments
