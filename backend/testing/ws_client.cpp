/*
 * Gives tests blocking WebSocket calls. Each call starts one async operation, and `RunFor` drives
 * the private io_context within a timeout. When the timeout passes, the socket is cancelled and
 * the call throws. `Handshake` connects and upgrades for both `WsClient` and
 * `WebSocketHandshakeStatus`. `WaitForClose` keeps reading until the server's close frame arrives.
 */
#include "ws_client.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/websocket.hpp>
#include <stdexcept>

namespace lyravine::testing {
namespace {

namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;

constexpr std::chrono::seconds kHandshakeTimeout(30);

void Check(const beast::error_code& error, std::string_view what) {
  if (error) throw std::runtime_error(std::string(what) + ": " + error.message());
}

// Connects and performs the handshake; `response` receives the server's answer.
beast::error_code Handshake(boost::asio::io_context& io_context,
                            websocket::stream<beast::tcp_stream>& ws, uint16_t port,
                            std::string_view target,
                            const std::map<std::string, std::string>& headers,
                            websocket::response_type& response) {
  beast::error_code error;
  // A single TCP deadline covers both the connect and the upgrade handshake.
  beast::get_lowest_layer(ws).expires_after(kHandshakeTimeout);
  beast::get_lowest_layer(ws).async_connect(
      tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port),
      [&](beast::error_code e) { error = e; });
  io_context.restart();
  io_context.run();
  if (error) return error;
  // The decorator copies `headers` and adds them to the upgrade request.
  ws.set_option(websocket::stream_base::decorator([headers](websocket::request_type& request) {
    for (const auto& [name, value] : headers) request.set(name, value);
  }));
  ws.async_handshake(response, "127.0.0.1", beast::string_view(target.data(), target.size()),
                     [&](beast::error_code e) { error = e; });
  io_context.restart();
  io_context.run();
  // From here on the messages have their own deadlines (RunFor); the TCP timer stays off.
  beast::get_lowest_layer(ws).expires_never();
  return error;
}

}  // namespace

WsClient::WsClient(uint16_t port, std::string_view target,
                   const std::map<std::string, std::string>& headers)
    : ws_(io_context_) {
  websocket::response_type response;
  Check(Handshake(io_context_, ws_, port, target, headers, response), "WebSocket handshake");
  // Up to 64 MiB per message, so tests can read any message the server sends.
  ws_.read_message_max(64ull * 1024 * 1024);
}

// `run_for` stops early once the operation's handler has run and no work is left.
void WsClient::RunFor(std::chrono::milliseconds timeout) {
  io_context_.restart();
  io_context_.run_for(timeout);
  if (!io_context_.stopped()) {
    // The operation is still pending: cancel it and let it finish with an error.
    beast::get_lowest_layer(ws_).socket().cancel();
    // Running the io_context until the cancelled operation ends makes sure its handler, which
    // writes into the caller's local error, has finished before this call throws.
    io_context_.run();
    throw std::runtime_error("WebSocket operation timed out");
  }
}

void WsClient::Send(std::string_view text) {
  beast::error_code error;
  ws_.text(true);
  ws_.async_write(boost::asio::buffer(text.data(), text.size()),
                  [&](beast::error_code e, std::size_t) { error = e; });
  RunFor(std::chrono::seconds(30));
  Check(error, "WebSocket write");
}

std::string WsClient::ReceiveText(std::chrono::milliseconds timeout) {
  beast::error_code error;
  ws_.async_read(buffer_, [&](beast::error_code e, std::size_t) { error = e; });
  RunFor(timeout);
  Check(error, "WebSocket read");
  std::string text = beast::buffers_to_string(buffer_.data());
  buffer_.consume(buffer_.size());
  return text;
}

int WsClient::WaitForClose(std::chrono::milliseconds timeout) {
  // One deadline covers every read in the loop. Data messages that arrive before the close are
  // discarded.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) throw std::runtime_error("the server did not close the WebSocket");
    beast::error_code error;
    ws_.async_read(buffer_, [&](beast::error_code e, std::size_t) { error = e; });
    RunFor(left);
    buffer_.consume(buffer_.size());
    // `closed` means the server's close frame arrived, and `reason()` holds the code it sent.
    if (error == websocket::error::closed) return ws_.reason().code;
    // Any other read error gives 0, because no close code was received.
    if (error) return 0;
  }
}

int WebSocketHandshakeStatus(uint16_t port, std::string_view target,
                             const std::map<std::string, std::string>& headers) {
  boost::asio::io_context io_context;
  websocket::stream<beast::tcp_stream> ws(io_context);
  websocket::response_type response;
  const beast::error_code error = Handshake(io_context, ws, port, target, headers, response);
  // A successful upgrade gives 0. Otherwise the result is the HTTP status of the server's answer,
  // such as a refusal.
  if (!error) return 0;
  return static_cast<int>(response.result_int());
}

}  // namespace lyravine::testing
