// A WebSocket endpoint that a feature area serves beside the service's own /v1/listen. The HTTP
// session checks the upgrade's Host and Origin as for every other request and then hands the
// connection over, so an area never sees an upgrade from a page that may not call the service.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/http.hpp>
#include <functional>
#include <string>

namespace lyravine::http {

using UpgradeRequest = boost::beast::http::request<boost::beast::http::string_body>;

struct WebSocketRoute {
  // The exact request path ("/v1/voice"); a query string does not take part.
  std::string path;
  // The io_context whose threads serve the route's connections, owned by the area; it must stay
  // alive as long as the server's connections do.
  boost::asio::io_context* sessions = nullptr;
  // Takes over an upgrade that passed the checks: `socket` already runs on a strand of
  // `sessions`, and the route completes the WebSocket handshake for `upgrade` itself.
  std::function<void(boost::asio::ip::tcp::socket socket, UpgradeRequest upgrade)> open;
};

}  // namespace lyravine::http
