// One HTTP/1.1 connection: reads requests one at a time (keep-alive), refuses those whose Host
// is not this service's, answers the others through the Api, and hands WebSocket upgrades of
// /v1/listen to a ListenSession and those of a feature area's path to its WebSocketRoute.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "http/api.h"
#include "http/file_slice_body.h"
#include "http/host_allow_list.h"
#include "http/server_context.h"

namespace lyravine::http {

class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  // `socket` must use a strand executor; every step of the session runs on it. `context` and
  // `hosts` must outlive the session. WebSocket sessions move to `listen_context`.
  HttpSession(boost::asio::ip::tcp::socket&& socket, ServerContext& context,
              const HostAllowList& hosts, boost::asio::io_context& listen_context);

  void Run();

 private:
  using Request = boost::beast::http::request<boost::beast::http::string_body>;
  using Response = boost::beast::http::response<boost::beast::http::string_body>;
  using FileResponse = boost::beast::http::response<FileSliceBody>;

  void DoRead();
  void OnRead(boost::beast::error_code error, std::size_t bytes);
  void Dispatch();
  void Upgrade();
  // Answers 421 to a request whose Host names another site.
  void RefuseHost();
  void OnAnswer(ApiResponse answer);
  // The peer's IP address, or "" when the socket no longer knows it.
  std::string RemoteAddress();
  // Refuses a request that could not be read whole, then closes the connection.
  void Refuse(unsigned status, const Status& error);
  void DoWrite(Response response, bool keep_alive);
  // Writes an answer whose body streams from a file.
  void DoWriteFile(FileResponse response, bool keep_alive);
  void OnWrite(bool keep_alive, boost::beast::error_code error, std::size_t bytes);
  // Reads and drops what the client still sends after a refusal, then closes.
  void DoDiscard();
  void OnDiscard(boost::beast::error_code error, std::size_t bytes);
  void DoClose();

  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
  ServerContext& context_;
  const HostAllowList& hosts_;
  boost::asio::io_context& listen_context_;
  std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
  Request request_;
  Response response_;
  FileResponse file_response_;
  unsigned written_status_ = 0;  // the status of the answer being written, for the log
  std::string origin_;
  std::string log_prefix_;  // "<method> <target>" of the request being answered
  std::chrono::steady_clock::time_point started_;
  bool discard_after_write_ = false;
  std::string discard_buffer_;
};

}  // namespace lyravine::http
