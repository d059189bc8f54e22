// A small synchronous WebSocket client for integration tests, with a deadline on every step.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <chrono>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace lyravine::testing {

class WsClient {
 public:
  // Connects to ws://127.0.0.1:<port><target> with extra handshake headers. Throws
  // std::runtime_error when the handshake fails; `rejected_status` then holds the server's
  // HTTP status when it answered one.
  WsClient(uint16_t port, std::string_view target = "/v1/listen",
           const std::map<std::string, std::string>& headers = {});

  void Send(std::string_view text);
  void SendJson(const nlohmann::json& message) { Send(message.dump()); }

  // The next message; throws when none arrives within `timeout` or the connection closes.
  std::string ReceiveText(std::chrono::milliseconds timeout = std::chrono::seconds(30));
  nlohmann::json Receive(std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    return nlohmann::json::parse(ReceiveText(timeout));
  }

  // Reads until the server closes the connection, discarding messages, and returns the close
  // code it sent (0 when it sent none). Throws after `timeout`.
  int WaitForClose(std::chrono::milliseconds timeout = std::chrono::seconds(30));

 private:
  void RunFor(std::chrono::milliseconds timeout);

  boost::asio::io_context io_context_;
  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
  boost::beast::flat_buffer buffer_;
};

// The HTTP status a server answered to a refused WebSocket handshake, or 0 when it accepted.
int WebSocketHandshakeStatus(uint16_t port, std::string_view target,
                             const std::map<std::string, std::string>& headers);

}  // namespace lyravine::testing
