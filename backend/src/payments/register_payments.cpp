#include "payments/register_payments.h"

#include <chrono>
#include <memory>

#include "payments/local_provider.h"
#include "payments/pay_pages.h"
#include "payments/payment_callables.h"
#include "payments/support_trigger.h"

namespace lyravine::payments {
namespace {

// Renewals fall on calendar days; a minute's delay is as good as none.
constexpr std::chrono::minutes kRenewalInterval{1};
// Page requests that may wait for the pages' thread; more are answered 503 at once.
constexpr std::size_t kMaxQueuedPages = 256;

}  // namespace

Status RegisterPayments(http::FeatureContext& context) {
  auto provider = std::make_shared<LocalPaymentProvider>(context.database, context.clock);
  LV_RETURN_IF_ERROR(RegisterPaymentCallables(context.callables, provider));
  LV_RETURN_IF_ERROR(AddSupportRemovalTriggers(context.triggers, provider));
  LV_RETURN_IF_ERROR(context.jobs.Add(
      "paymentRenewals", kRenewalInterval,
      [provider](functions::FunctionContext&) { return provider->RenewDue().status(); }));
  auto page_worker = std::make_shared<functions::SerialWorker>(kMaxQueuedPages);
  context.stop_hooks.emplace_back([page_worker] { page_worker->Stop(); });
  context.routes.push_back(std::make_unique<PayPages>(provider, page_worker));
  return Status::Ok();
}

}  // namespace lyravine::payments
