// The HTML of the checkout, onboarding and dashboard pages for each state the provider answers.
#pragma once

#include <string>

#include "http/api.h"
#include "payments/local_provider.h"

namespace lyravine::payments {

// `session_id` is the page's own address part (/pay/checkout/{session_id}).
http::ApiResponse CheckoutResponse(const CheckoutPage& page, const std::string& session_id);
http::ApiResponse OnboardingResponse(const OnboardingPage& page, const std::string& session_id);
http::ApiResponse DashboardResponse(const DashboardPage& page);

// A page for a failure of the service itself (the store unavailable, say).
http::ApiResponse ServiceFailureResponse(const Status& status);

}  // namespace lyravine::payments
