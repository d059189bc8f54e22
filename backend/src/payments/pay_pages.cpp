/*
 * Routes requests under /pay/ to the payment provider and renders what it returns. Handle splits
 * the path into a kind and a percent-decoded id. It answers bad addresses and wrong methods at
 * once. Otherwise it queues Answer on the serial worker, so the provider call and the response run
 * on that worker's thread. Answer picks the provider call from the kind and the method and reads
 * the posted form fields. A failed provider result becomes a service failure page instead of the
 * page view.
 */
#include "payments/pay_pages.h"

#include "http/target.h"
#include "payments/pay_html.h"
#include "payments/pay_page_views.h"

namespace lyravine::payments {
namespace {

namespace beast_http = boost::beast::http;

constexpr std::string_view kPrefix = "/pay/";

// A field of a posted form ("" when absent or badly escaped).
std::string FormField(const std::string& body, std::string_view name) {
  // Prefixing "/?" lets the query parser read the urlencoded body; a parse error and an absent
  // field both give "".
  Result<std::optional<std::string>> value = http::QueryParameter("/?" + body, name);
  return value.ok() && *value ? **value : std::string();
}

http::ApiResponse PageOrFailure(const auto& page, auto render) {
  // A failed result becomes a service failure page instead of the rendered view.
  return page.ok() ? render(*page) : ServiceFailureResponse(page.status());
}

}  // namespace

bool PayPages::Handle(const http::ApiRequest& request, http::Responder& respond) {
  if (!request.path.starts_with(kPrefix)) return false;
  const std::string_view rest = request.path.substr(kPrefix.size());
  // "/pay/checkout/abc%20d" gives kind "checkout" and id "abc d". Without a slash the id is empty,
  // which leads to the 404.
  const std::size_t slash = rest.find('/');
  const std::string kind(rest.substr(0, slash));
  Result<std::string> id =
      http::PercentDecode(slash == std::string_view::npos ? "" : rest.substr(slash + 1));
  const bool known = kind == "checkout" || kind == "onboarding" || kind == "dashboard";
  if (!known || !id.ok() || id->empty()) {
    respond(RenderPage({.status = 404,
                        .title = "Page not found",
                        .body = "<h1>Page not found</h1><p>There is no payment page here.</p>"}));
    return true;
  }
  // The dashboard is read-only, so it allows only GET; the 405 answer lists the methods allowed.
  const bool post_allowed = kind != "dashboard";
  if (request.method != beast_http::verb::get &&
      !(post_allowed && request.method == beast_http::verb::post)) {
    respond(http::MethodNotAllowed(request.path, post_allowed ? "GET, POST" : "GET"));
    return true;
  }
  // The shared responder is reached both by the queued task and by the failure branch below. The
  // task captures copies of method, kind, id and body, so it keeps no reference into the request.
  auto answer = std::make_shared<http::Responder>(std::move(respond));
  const bool queued = worker_->Post([this, method = request.method, kind, id = std::move(*id),
                                     body = std::string(request.body),
                                     answer] { (*answer)(Answer(method, kind, id, body)); });
  // When Post refuses the task, the caller gets a service-unavailable page at once.
  if (!queued) {
    (*answer)(
        ServiceFailureResponse(Status(Code::kUnavailable, "too many payment pages are waiting")));
  }
  return true;
}

http::ApiResponse PayPages::Answer(beast_http::verb method, const std::string& kind,
                                   const std::string& id, const std::string& body) {
  const bool post = method == beast_http::verb::post;
  if (kind == "checkout") {
    const auto render = [&id](const CheckoutPage& page) { return CheckoutResponse(page, id); };
    if (!post) return PageOrFailure(provider_->ShowCheckout(id), render);
    // Any action other than "cancel" pays.
    const std::string token = FormField(body, "token");
    if (FormField(body, "action") == "cancel") {
      return PageOrFailure(provider_->CancelCheckout(id, token), render);
    }
    const CardForm card{FormField(body, "number"), FormField(body, "expiry"),
                        FormField(body, "cvc"), FormField(body, "name")};
    return PageOrFailure(provider_->PayCheckout(id, token, card), render);
  }
  if (kind == "onboarding") {
    const auto render = [&id](const OnboardingPage& page) { return OnboardingResponse(page, id); };
    if (!post) return PageOrFailure(provider_->ShowOnboarding(id), render);
    const OnboardingForm form{FormField(body, "name"), FormField(body, "address"),
                              FormField(body, "iban")};
    return PageOrFailure(provider_->SubmitOnboarding(id, FormField(body, "token"), form), render);
  }
  // Only the dashboard can reach this line, since Handle admits just three kinds.
  return PageOrFailure(provider_->ShowDashboard(id), DashboardResponse);
}

}  // namespace lyravine::payments
