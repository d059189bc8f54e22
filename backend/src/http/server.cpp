/*
 * Runs the HTTP and WebSocket server. Create validates the WebSocket routes and builds the server.
 * It then opens, binds and listens on the address before any thread runs. Start queues the first
 * accept and launches two thread pools: one runs the request io_context, and one runs the
 * lower-priority listen io_context. Each accepted socket becomes an HttpSession on its own strand,
 * and the next accept is queued right after it. Shutdown goes StopAccepting, then optionally
 * WaitForIdle, then Stop.
 */
#include "http/server.h"

#include <sys/resource.h>
#include <unistd.h>

#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>

#include "core/limits.h"
#include "http/http_session.h"
#include "http/log.h"

namespace lyravine::http {
namespace {

namespace net = boost::asio;
using tcp = boost::asio::ip::tcp;

// How often WaitForIdle checks the in-flight counter while waiting.
constexpr std::chrono::milliseconds kIdlePollInterval(10);

}  // namespace

// The acceptor runs on a strand of the request io_context, so its handlers never run concurrently
// with each other.
Server::Server(rules::ClientDocuments& documents, auth::CallerResolver resolve_caller,
               const ServerOptions& options, std::vector<std::unique_ptr<Routes>> routes,
               std::vector<WebSocketRoute> web_sockets)
    : context_(documents, std::move(resolve_caller), options.allowed_origins, std::move(routes),
               std::move(web_sockets)),
      hosts_(options.allowed_hosts),
      io_context_(options.threads),
      listen_context_(options.listen_threads),
      listen_work_(net::make_work_guard(listen_context_)),
      acceptor_(net::make_strand(io_context_)),
      thread_count_(options.threads),
      listen_thread_count_(options.listen_threads) {}

Result<std::unique_ptr<Server>> Server::Create(rules::ClientDocuments& documents,
                                               auth::CallerResolver resolve_caller,
                                               const ServerOptions& options,
                                               std::vector<std::unique_ptr<Routes>> routes,
                                               std::vector<WebSocketRoute> web_sockets) {
  // Every WebSocket route needs a sessions context and an open handler, and may not claim
  // "/v1/listen". Each route is compared with all earlier ones, so any duplicate path is refused.
  for (std::size_t i = 0; i < web_sockets.size(); ++i) {
    const WebSocketRoute& route = web_sockets[i];
    if (route.sessions == nullptr || !route.open || route.path == "/v1/listen") {
      return InvalidArgument("the WebSocket route " + route.path + " is malformed or taken");
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (web_sockets[j].path == route.path) {
        return InvalidArgument("two WebSocket routes at " + route.path);
      }
    }
  }
  // The constructor is private, so the server is created with new rather than make_unique.
  std::unique_ptr<Server> server(new Server(documents, std::move(resolve_caller), options,
                                            std::move(routes), std::move(web_sockets)));
  boost::beast::error_code error;
  const net::ip::address address = net::ip::make_address(options.host, error);
  if (error) return InvalidArgument("not an IP address: " + options.host);
  const tcp::endpoint endpoint(address, options.port);
  tcp::acceptor& acceptor = server->acceptor_;
  acceptor.open(endpoint.protocol(), error);
  // Each step runs only when the one before it succeeded, so `error` holds the first failure.
  if (!error) acceptor.set_option(net::socket_base::reuse_address(true), error);
  if (!error) acceptor.bind(endpoint, error);
  if (!error) acceptor.listen(net::socket_base::max_listen_connections, error);
  if (error) {
    return Status(Code::kUnavailable, "cannot listen on " + options.host + ":" +
                                          std::to_string(options.port) + ": " + error.message());
  }
  // When options.port is 0, the system picks the port; it is read back here for port().
  server->port_ = acceptor.local_endpoint().port();
  return server;
}

Server::~Server() { Stop(); }

void Server::Start() {
  // The accept is queued before the threads start, so the request io_context has work and its
  // threads do not return at once.
  DoAccept();
  for (int i = 0; i < thread_count_; ++i) {
    threads_.emplace_back([this] { Run(io_context_, /*nicer=*/false); });
  }
  for (int i = 0; i < listen_thread_count_; ++i) {
    threads_.emplace_back([this] { Run(listen_context_, /*nicer=*/true); });
  }
}

// The thread lowers its own priority before running the context, so it yields the processor to the
// request threads.
void Server::Run(net::io_context& context, bool nicer) {
  if (nicer) {
    // Best effort: where it is not allowed, the thread keeps the process's priority.
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), limits::kSnapshotThreadNiceness);
  }
  // A handler that throws loses its connection, not the whole service.
  while (true) {
    try {
      // run() is started again after an exception, so the thread returns only when the context
      // stops or runs out of work.
      context.run();
      return;
    } catch (const std::exception& e) {
      LogEvent(std::string("internal error in a connection: ") + e.what());
    }
  }
}

void Server::StopAccepting() {
  // The close is posted to the acceptor's strand, so it cannot race with OnAccept on another
  // thread.
  net::post(acceptor_.get_executor(), [this] {
    boost::beast::error_code ignored;
    acceptor_.close(ignored);
  });
}

bool Server::WaitForIdle(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // This polls a shared atomic counter instead of waiting on a condition, checking every
  // kIdlePollInterval until the deadline.
  while (context_.requests_in_flight.load() > 0) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kIdlePollInterval);
  }
  return true;
}

void Server::Stop() {
  // Both contexts are stopped before any join, because the listen context has a work guard and
  // would otherwise never return.
  io_context_.stop();
  listen_context_.stop();
  for (std::thread& thread : threads_) thread.join();
  // Clearing the list makes a second Stop, such as the one in the destructor, join nothing.
  threads_.clear();
}

void Server::DoAccept() {
  acceptor_.async_accept(net::make_strand(io_context_),
                         boost::beast::bind_front_handler(&Server::OnAccept, this));
}

void Server::OnAccept(boost::beast::error_code error, tcp::socket socket) {
  // After StopAccepting, the pending accept fails as aborted or finds the acceptor closed.
  // Returning without re-arming ends the accept loop.
  if (error == net::error::operation_aborted || !acceptor_.is_open()) return;
  if (error) {
    LogEvent("accept failed: " + error.message());
  } else {
    // The session receives listen_context_ so that connections upgrading to a WebSocket can move
    // onto the listen threads.
    std::make_shared<HttpSession>(std::move(socket), context_, hosts_, listen_context_)->Run();
  }
  // The accept is re-armed after each connection and after a logged failure, so one failed accept
  // does not stop the server.
  DoAccept();
}

}  // namespace lyravine::http
