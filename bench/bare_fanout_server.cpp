/*
 * Runs a WebSocket relay on its own thread that copies each message a connection sends into the
 * send queue of every other open connection. All work happens on one io_context driven by that
 * thread. Accept, Read and Write chain themselves by starting the next asynchronous step from each
 * completion handler. The constructor queues the first accept before the thread starts, and the
 * destructor stops and joins that thread.
 */
#include "bare_fanout_server.h"

#include <pthread.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <ctime>
#include <deque>
#include <list>
#include <string>
#include <thread>

namespace lyravine::bench {
namespace {

namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;

}  // namespace

// Holds the sockets, the queues and the thread; it is reached only through state_, so its address
// stays fixed for the handlers that capture this.
struct BareFanoutServer::State {
  struct Connection {
    explicit Connection(tcp::socket socket) : ws(std::move(socket)) {}
    websocket::stream<beast::tcp_stream> ws;
    beast::flat_buffer buffer;
    // Messages are shared, so one received frame is stored once however many peers queue it.
    std::deque<std::shared_ptr<const std::string>> queue;
    // True while an async_write is outstanding, so a stream never has two writes at once.
    bool writing = false;
    bool open = true;
  };

  // The hint of 1 matches the single thread that runs this context.
  boost::asio::io_context io{1};
  // Keeps run() from returning while no socket operation is pending.
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work{io.get_executor()};
  // Port 0 lets the system pick a free port; port() reads it back.
  tcp::acceptor acceptor{io, tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0)};
  // A std::list keeps each element's address fixed as more are added, which the references
  // captured by the handlers rely on.
  std::list<Connection> connections;
  std::thread thread;

  void Accept() {
    acceptor.async_accept([this](beast::error_code error, tcp::socket socket) {
      // An accept error ends the accept loop; no further accept is queued.
      if (error) return;
      socket.set_option(tcp::no_delay(true), error);
      Connection& connection = connections.emplace_back(std::move(socket));
      connection.ws.binary(true);
      connection.ws.async_accept([this, &connection](beast::error_code error) {
        if (!error) Read(connection);
      });
      Accept();
    });
  }

  void Read(Connection& connection) {
    connection.ws.async_read(connection.buffer, [this, &connection](beast::error_code error,
                                                                    std::size_t) {
      if (error) {
        connection.open = false;
        return;
      }
      auto message =
          std::make_shared<const std::string>(beast::buffers_to_string(connection.buffer.data()));
      connection.buffer.consume(connection.buffer.size());
      // A closed connection or the sender itself is skipped; any other idle connection starts
      // writing at once.
      for (Connection& other : connections) {
        if (&other == &connection || !other.open) continue;
        other.queue.push_back(message);
        if (!other.writing) Write(other);
      }
      Read(connection);
    });
  }

  void Write(Connection& connection) {
    connection.writing = true;
    connection.ws.async_write(boost::asio::buffer(*connection.queue.front()),
                              [this, &connection](beast::error_code error, std::size_t) {
                                connection.writing = false;
                                // The front is popped only after the write completes, so its
                                // buffer stays alive for the whole write, and it is popped on
                                // error too.
                                connection.queue.pop_front();
                                if (error) {
                                  connection.open = false;
                                  return;
                                }
                                if (!connection.queue.empty()) Write(connection);
                              });
  }
};

BareFanoutServer::BareFanoutServer() : state_(std::make_unique<State>()) {
  state_->Accept();
  state_->thread = std::thread([this] { state_->io.run(); });
}

BareFanoutServer::~BareFanoutServer() {
  // Dropping the guard and then stopping the context makes run() return, so the join below can
  // finish.
  state_->work.reset();
  state_->io.stop();
  state_->thread.join();
}

uint16_t BareFanoutServer::port() const { return state_->acceptor.local_endpoint().port(); }

std::chrono::duration<double> BareFanoutServer::CpuTime() const {
  clockid_t clock{};
  timespec used{};
  if (pthread_getcpuclockid(state_->thread.native_handle(), &clock) != 0 ||
      clock_gettime(clock, &used) != 0) {
    // Either call failing yields zero seconds instead of an error.
    return std::chrono::duration<double>(0);
  }
  return std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
}

}  // namespace lyravine::bench
