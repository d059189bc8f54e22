// Cross-origin access for browsers: the app's own origins may call the service. Requests
// without an Origin header (other programs) are never refused on these grounds.
#pragma once

#include <boost/beast/http.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace lyravine::http {

// The origins allowed when none are configured: the desktop app's scheme and the client's
// development server.
std::vector<std::string> DefaultAllowedOrigins();

class Cors {
 public:
  explicit Cors(std::vector<std::string> allowed_origins);

  bool IsAllowed(std::string_view origin) const;
  // Allows one more origin. Not thread-safe: only before the server starts.
  void Allow(std::string origin) { allowed_origins_.push_back(std::move(origin)); }

  // Adds the headers that let a browser page of an allowed origin read `response`.
  template <class Body, class Fields>
  void Decorate(std::string_view origin,
                boost::beast::http::response<Body, Fields>& response) const {
    response.set(boost::beast::http::field::vary, "Origin");
    if (!origin.empty() && IsAllowed(origin)) {
      response.set(boost::beast::http::field::access_control_allow_origin,
                   boost::beast::string_view(origin.data(), origin.size()));
    }
  }

  // The answer to an OPTIONS preflight: 204 with the methods and headers the API accepts.
  boost::beast::http::response<boost::beast::http::string_body> Preflight(std::string_view origin,
                                                                          unsigned version) const;

 private:
  std::vector<std::string> allowed_origins_;
};

}  // namespace lyravine::http
