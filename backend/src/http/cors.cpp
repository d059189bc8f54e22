/*
 * Keeps the list of allowed origins and answers preflights. An origin is allowed only when it
 * matches an entry of the list exactly.
 */
#include "http/cors.h"

#include <algorithm>

namespace lyravine::http {

namespace beast_http = boost::beast::http;

// How long a browser may reuse a preflight answer, in seconds.
constexpr char kPreflightMaxAge[] = "600";

std::vector<std::string> DefaultAllowedOrigins() {
  return {"lyravine://app", "http://127.0.0.1:5173", "http://localhost:5173"};
}

Cors::Cors(std::vector<std::string> allowed_origins)
    : allowed_origins_(std::move(allowed_origins)) {}

bool Cors::IsAllowed(std::string_view origin) const {
  return std::find(allowed_origins_.begin(), allowed_origins_.end(), origin) !=
         allowed_origins_.end();
}

beast_http::response<beast_http::string_body> Cors::Preflight(std::string_view origin,
                                                              unsigned version) const {
  beast_http::response<beast_http::string_body> response(beast_http::status::no_content, version);
  Decorate(origin, response);
  // Decorate has already set Vary and, for an allowed origin, Access-Control-Allow-Origin. A
  // refused or absent origin still gets a 204, but without the allow headers, so the browser does
  // not go on with its request.
  if (!origin.empty() && IsAllowed(origin)) {
    response.set(beast_http::field::access_control_allow_methods, "GET, POST, OPTIONS");
    response.set(beast_http::field::access_control_allow_headers, "Content-Type, Authorization");
    response.set(beast_http::field::access_control_max_age, kPreflightMaxAge);
  }
  return response;
}

}  // namespace lyravine::http
