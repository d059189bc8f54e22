// The HTTP and WebSocket server: one acceptor and a small pool of threads running one
// io_context. Reads are answered inline on those threads; commits complete on the database's
// writer thread and their answers are posted back to each connection's strand. WebSocket
// sessions move to a second io_context with threads of their own, which yield the processor to
// the others, so that delivering snapshots to many listeners never queues ahead of requests.
#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/status.h"
#include "docs/database.h"
#include "http/host_allow_list.h"
#include "http/server_context.h"

namespace lyravine::http {

struct ServerOptions {
  std::string host = "127.0.0.1";
  uint16_t port = 8787;  // 0 picks a free port; see Server::port()
  std::vector<std::string> allowed_origins;
  // Names besides the loopback ones that requests may carry in Host (see HostAllowList).
  std::vector<std::string> allowed_hosts;
  int threads = 2;
  int listen_threads = 2;  // for the WebSocket sessions
};

class Server {
 public:
  // Binds and listens; unavailable when the address cannot be bound, invalid-argument when a
  // WebSocket route has no path of its own, no io_context or no handler. `documents` (and its
  // database) must outlive the server. `routes` answer the requests (see Api); the WebSocket
  // listeners read through `documents` as the caller `resolve_caller` makes of their token.
  // `web_sockets` are the feature areas' other WebSocket endpoints.
  static Result<std::unique_ptr<Server>> Create(rules::ClientDocuments& documents,
                                                auth::CallerResolver resolve_caller,
                                                const ServerOptions& options,
                                                std::vector<std::unique_ptr<Routes>> routes,
                                                std::vector<WebSocketRoute> web_sockets = {});
  // Stops the threads if Stop was not called; open connections are dropped.
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // The bound port, also when options.port was 0.
  uint16_t port() const { return port_; }

  // Lets pages of `origin` call the service too (the server's own address when it serves the
  // client's files, which is known only once bound). Only before Start.
  void AllowOrigin(std::string origin) { context_.cors.Allow(std::move(origin)); }
  // Starts accepting connections on the pool's threads.
  void Start();
  // Closes the listening socket; open connections go on.
  void StopAccepting();
  // Waits until every request that was read has been answered, at most `timeout`; false when
  // some are still open.
  bool WaitForIdle(std::chrono::milliseconds timeout);
  // Stops the threads and waits for them. Idempotent.
  void Stop();

 private:
  Server(rules::ClientDocuments& documents, auth::CallerResolver resolve_caller,
         const ServerOptions& options, std::vector<std::unique_ptr<Routes>> routes,
         std::vector<WebSocketRoute> web_sockets);
  // One thread of a pool, running `context`; `nicer` lowers its priority.
  static void Run(boost::asio::io_context& context, bool nicer);
  void DoAccept();
  void OnAccept(boost::beast::error_code error, boost::asio::ip::tcp::socket socket);

  // Declared first so that they outlive the sessions the io_context destroys.
  ServerContext context_;
  const HostAllowList hosts_;
  boost::asio::io_context io_context_;
  boost::asio::io_context listen_context_;
  // Keeps the listen threads running while no WebSocket is open.
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> listen_work_;
  boost::asio::ip::tcp::acceptor acceptor_;
  int thread_count_;
  int listen_thread_count_;
  uint16_t port_ = 0;
  std::vector<std::thread> threads_;
};

}  // namespace lyravine::http
