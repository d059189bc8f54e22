// One WebSocket on /v1/listen: many listens multiplexed by client-chosen ids. Snapshots arrive
// on the database's listener thread and are posted to this session's strand; messages wait in one
// bounded queue, and a client that falls further behind is closed as too slow.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/system_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "docs/database.h"
#include "http/listen_message.h"
#include "http/server_context.h"

namespace lyravine::http {

class ListenSession : public std::enable_shared_from_this<ListenSession> {
 public:
  // `socket` must use a strand executor; every step of the session runs on it.
  ListenSession(boost::asio::ip::tcp::socket&& socket, ServerContext& context);
  // Ends every listen still registered, so that no snapshot targets a dead session.
  ~ListenSession();

  // Completes the WebSocket handshake for `upgrade` and starts reading messages.
  void Run(boost::beast::http::request<boost::beast::http::string_body> upgrade);

 private:
  struct ActiveListen {
    uint64_t generation = 0;  // tells this listen apart from an earlier one with the same id
    docs::ListenId listen_id = 0;
    docs::ListenTarget target;
  };
  // One message: `head` and then, when set, the shared `body` of a snapshot.
  struct Outgoing {
    std::string head;
    std::shared_ptr<const std::string> body;
  };

  void OnAccept(boost::beast::error_code error);
  void DoRead();
  void OnRead(boost::beast::error_code error, std::size_t bytes);
  void HandleMessage(std::string_view text);
  void Authenticate(const std::optional<std::string>& token);
  // Ends the session when the caller's account is deleted or disabled, or its token expires
  // before a fresh one arrives.
  void WatchCaller();
  void OnCallerRevoked(uint64_t caller_generation, const Status& reason);
  void StartListen(ClientMessage message);
  void StopListen(int64_t id);
  void OnSnapshot(int64_t id, uint64_t generation,
                  const std::shared_ptr<const docs::Snapshot>& snapshot);
  void SendError(std::optional<int64_t> id, const Status& status);
  void Enqueue(Outgoing message);
  void DoWrite();
  void OnWrite(boost::beast::error_code error, std::size_t bytes);
  void CloseTooSlow();
  // Drops every listen and what waits to be sent, then closes with `reason` (policy violation).
  void Close(std::string reason);
  void OnClose(boost::beast::error_code error);
  void UnlistenAll();

  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
  boost::beast::flat_buffer buffer_;
  ServerContext& context_;
  boost::beast::http::request<boost::beast::http::string_body> upgrade_;
  std::map<int64_t, ActiveListen> listens_;
  // Who the listens act for: nobody until an auth message names someone.
  auth::Caller caller_;
  // Tells this caller apart from the ones of earlier auth messages.
  uint64_t caller_generation_ = 0;
  auth::AccountWatch::Subscription caller_watch_;
  boost::asio::system_timer caller_expiry_;
  uint64_t next_generation_ = 1;
  std::deque<Outgoing> queue_;
  bool writing_ = false;
  bool closing_ = false;  // no more messages are queued once set
  bool close_after_write_ = false;
  std::string close_reason_;
};

}  // namespace lyravine::http
