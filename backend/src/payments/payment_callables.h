// The payment callables of the client (all for signed-in callers only):
//
// - createCheckoutSessionV2 / createPremiumCheckoutSessionV2 {artistUid} → {url} of a checkout
//   page for a fan or premium subscription; refused (failed-precondition or not-found, with a
//   message an alert can show) for oneself, a user without record, a non-artist, and a tier the
//   caller already has or exceeds;
// - cancelSubscriptionV2 {artistUid}: stops the subscription and removes both support records;
//   nothing to cancel is a success; oneself is refused, so the self support record stays;
// - createGoldCheckoutSessionV1 → {url} of a checkout page for the Gold membership (5,00 € a
//   month, beat requests); failed-precondition for a caller who is Gold already;
// - cancelGoldMembershipV1: stops the Gold subscription and clears `isGoldMember`; nothing to
//   cancel is a success;
// - createStripeAccountV2 → {url} of the payout onboarding page (one account per user);
// - getStripeDashboardLinkV2 → {url} of the read-only dashboard, once onboarded;
// - deleteStripeDataV2: deletes the caller's payment data.
#pragma once

#include <memory>

#include "core/status.h"
#include "functions/callable_registry.h"
#include "payments/payment_provider.h"

namespace lyravine::payments {

// Registers the callables over `provider`; already-exists when another area took a name.
Status RegisterPaymentCallables(functions::CallableRegistry& callables,
                                const std::shared_ptr<PaymentProvider>& provider);

}  // namespace lyravine::payments
