/*
 * Opens a given number of WebSocket listeners on one document of the local server, with at most
 * in_flight of them connecting at once, and times when every listener has received a snapshot of a
 * given version. One thread runs the io_context, which drives each listener's connect, handshake,
 * listen request and read loop. Counters under one mutex, together with a condition variable, wake
 * the constructor once every listener has its first snapshot and wake Wait once every listener has
 * reached the version passed to Expect. Expect goes before Wait for each version.
 */
#include "listener_fleet.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace lyravine::bench {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = boost::asio::ip::tcp;

namespace {

// Wall-clock microseconds, the clock the server stamps commit times with.
int64_t NowMicros() {
  // Microseconds since the epoch on system_clock.
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The "version" of a snapshot message, read without a JSON parser so the client side adds as
// little as possible to the measured delivery time.
int64_t VersionOf(const std::string& message) {
  // Reads the digits after the first "version": key, from at most 20 characters:
  // {"version":42,...} gives 42. stoll stops at the comma. A message without the key gives -1.
  const std::size_t at = message.find("\"version\":");
  if (at == std::string::npos) return -1;
  return std::stoll(message.substr(at + 10, 20));
}

}  // namespace

// The handlers capture this State and references to Client entries. A deque keeps those references
// valid across emplace_back.
struct ListenerFleet::State {
  struct Client {
    explicit Client(boost::asio::io_context& io) : ws(io) {}
    websocket::stream<beast::tcp_stream> ws;
    beast::flat_buffer buffer;
    std::string listen_message;
    int64_t version = -1;
  };

  boost::asio::io_context io;
  tcp::endpoint endpoint;
  std::string document;
  std::deque<Client> clients;
  std::thread runner;

  std::mutex mutex;
  std::condition_variable changed;
  int ready = 0;                // clients that received their first snapshot
  int64_t wanted_version = -1;  // the version WaitForVersion waits for
  int reached = 0;              // clients at or past wanted_version
  int64_t all_reached_at = 0;   // wall-clock microseconds when the last one got there
  // The index of the next client to connect; it is only changed while the mutex is held.
  int next_to_start = 0;
  std::string error;

  // Called with the mutex held. Starts one client's chain: connect, no-delay, handshake, listen
  // request, then the read loop. A failure at any step records the error and starts no further
  // client.
  void StartNext() {
    if (next_to_start >= static_cast<int>(clients.size())) return;
    Client& client = clients[next_to_start++];
    client.ws.next_layer().async_connect(endpoint, [this, &client](beast::error_code ec) {
      if (ec) return Fail("connect: " + ec.message());
      client.ws.next_layer().socket().set_option(tcp::no_delay(true));
      client.ws.async_handshake("127.0.0.1", "/v1/listen", [this, &client](beast::error_code ec) {
        if (ec) return Fail("handshake: " + ec.message());
        client.ws.text(true);
        client.ws.async_write(boost::asio::buffer(client.listen_message),
                              [this, &client](beast::error_code ec, std::size_t) {
                                if (ec) return Fail("listen: " + ec.message());
                                Read(client);
                              });
      });
    });
  }

  void Read(Client& client) {
    client.ws.async_read(client.buffer, [this, &client](beast::error_code ec, std::size_t) {
      // Any read error ends this client's loop without reporting it.
      if (ec) return;  // closed when the fleet ends
      const std::string message = beast::buffers_to_string(client.buffer.data());
      client.buffer.consume(client.buffer.size());
      const int64_t version = VersionOf(message);
      bool notify = false;
      {
        std::lock_guard lock(mutex);
        // The first snapshot marks the client ready and lets the next client connect, so at most
        // in_flight connections are ever pending.
        if (client.version < 0) {
          ++ready;
          notify = ready == static_cast<int>(clients.size());
          StartNext();
        }
        // Counts a client only when it crosses from below wanted_version to at or above it, so a
        // later snapshot cannot count it twice. While wanted_version is -1, no client can cross.
        if (client.version < wanted_version && version >= wanted_version &&
            ++reached == static_cast<int>(clients.size())) {
          all_reached_at = NowMicros();
          notify = true;
        }
        // Keeping the maximum means an older version that arrives later cannot lower the client's
        // state.
        client.version = std::max(client.version, version);
      }
      if (notify) changed.notify_all();
      Read(client);
    });
  }

  // Only the first error is kept. Waiters are woken so they can see it.
  void Fail(const std::string& what) {
    std::lock_guard lock(mutex);
    if (error.empty()) error = what;
    changed.notify_all();
  }
};

ListenerFleet::ListenerFleet(int port, int count, const std::string& document, int in_flight)
    : state_(new State) {
  state_->endpoint =
      tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port));
  for (int i = 0; i < count; ++i) {
    State::Client& client = state_->clients.emplace_back(state_->io);
    client.listen_message =
        R"({"type":"listen","id":1,"target":{"document":")" + document + R"("}})";
  }
  {
    std::lock_guard lock(state_->mutex);
    // The handlers only run once the runner thread calls io.run.
    for (int i = 0; i < in_flight; ++i) state_->StartNext();
  }
  state_->runner = std::thread([this] { state_->io.run(); });
  std::unique_lock lock(state_->mutex);
  // A throwing constructor runs no destructor, so on timeout or error this stops the io_context
  // and joins the thread itself before throwing.
  const bool all_ready = state_->changed.wait_for(lock, std::chrono::minutes(1), [&] {
    return state_->ready == count || !state_->error.empty();
  });
  if (!all_ready || !state_->error.empty()) {
    const std::string why = state_->error.empty() ? "timed out" : state_->error;
    lock.unlock();
    state_->io.stop();
    state_->runner.join();
    throw std::runtime_error("listener fleet: " + why);
  }
}

// Stopping the io_context makes run return without calling the remaining handlers, so the join
// ends.
ListenerFleet::~ListenerFleet() {
  state_->io.stop();
  if (state_->runner.joinable()) state_->runner.join();
}

// Resets the count to the clients already at or past `version`. Those clients will not be counted
// again.
void ListenerFleet::Expect(int64_t version) {
  std::lock_guard lock(state_->mutex);
  state_->wanted_version = version;
  state_->reached = 0;
  for (const auto& client : state_->clients) {
    if (client.version >= version) ++state_->reached;
  }
}

int64_t ListenerFleet::Wait() {
  std::unique_lock lock(state_->mutex);
  // Waits at most ten seconds. The returned time is the one Read stamped when the last client
  // crossed the version.
  const bool arrived = state_->changed.wait_for(lock, std::chrono::seconds(10), [&] {
    return state_->reached == static_cast<int>(state_->clients.size());
  });
  if (!arrived) throw std::runtime_error("snapshots did not reach every listener");
  return state_->all_reached_at;
}

}  // namespace lyravine::bench
