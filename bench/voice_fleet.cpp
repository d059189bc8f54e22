/*
 * Runs many WebSocket clients on one io_context that the calling thread drives in 10 ms slices
 * through RunUntil. The constructor opens every client (connect, no-delay, handshake, and against
 * the relay an auth then a join message) and waits until each one counts as joined. Speak then
 * stamps binary frames with their send time in microseconds, sends them from the first clients on
 * a 20 ms timer and turns each arrival into a latency. Each client's writes pass through its own
 * queue, so only one async_write is pending per stream, and its reads loop until an error. The
 * first error is kept in `failure`, and RunUntil turns it into an exception.
 */
#include "voice_fleet.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <cstring>
#include <deque>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace lyravine::bench {
namespace {

namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// Each frame is this many bytes, all zero except the send timestamp in its first eight.
constexpr std::size_t kFrameBytes = 640;
constexpr auto kFrameInterval = std::chrono::milliseconds(20);
// How long the fleet waits after the last frame for it to arrive everywhere.
constexpr auto kDrain = std::chrono::milliseconds(500);
// The constructor's whole budget for every client to connect and count as joined.
constexpr auto kJoinTimeout = std::chrono::seconds(60);

// Steady-clock microseconds; sender and receiver live in the same process, so subtracting two
// readings gives a real delay.
int64_t NowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
      .count();
}

}  // namespace

struct VoiceFleet::State {
  struct Client {
    explicit Client(boost::asio::io_context& io) : ws(io) {}
    websocket::stream<beast::tcp_stream> ws;
    beast::flat_buffer buffer;
    struct Outgoing {
      std::string bytes;
      bool binary = false;
    };
    // Messages wait here in order; the front one is the message being written.
    std::deque<Outgoing> queue;
    // True while an async_write is pending, so Send queues without starting a second write on the
    // stream.
    bool writing = false;
  };

  Target target;
  boost::asio::io_context io;
  std::vector<std::unique_ptr<Client>> clients;
  std::size_t joined = 0;
  bool recording = false;
  std::vector<double> latencies;
  std::string failure;

  // Keeps only the first failure; later errors, such as those caused by that first one, are
  // dropped.
  void Fail(const std::string& what, const beast::error_code& error) {
    if (failure.empty()) failure = what + ": " + error.message();
  }

  void Send(Client& client, std::string bytes, bool binary) {
    client.queue.push_back({std::move(bytes), binary});
    if (!client.writing) Write(client);
  }

  void Write(Client& client) {
    client.writing = true;
    // The text/binary mode is set per message, just before its write starts.
    client.ws.binary(client.queue.front().binary);
    client.ws.async_write(boost::asio::buffer(client.queue.front().bytes),
                          [this, &client](beast::error_code error, std::size_t) {
                            // The front is popped only once the write completes, because the
                            // buffer handed to async_write points into it.
                            client.writing = false;
                            client.queue.pop_front();
                            if (error) return Fail("write", error);
                            if (!client.queue.empty()) Write(client);
                          });
  }

  void Read(Client& client) {
    client.ws.async_read(client.buffer, [this, &client](beast::error_code error, std::size_t) {
      if (error) return Fail("read", error);
      OnMessage(client);
      // The buffer is emptied after each message so the next read starts from nothing.
      client.buffer.consume(client.buffer.size());
      Read(client);
    });
  }

  void OnMessage(Client& client) {
    const std::string data = beast::buffers_to_string(client.buffer.data());
    if (!client.ws.got_binary()) {
      // Parsing with exceptions off; text messages count only when their "type" is "joined".
      if (nlohmann::json::parse(data, nullptr, false).value("type", "") == "joined") ++joined;
      return;
    }
    // The relay puts the speaker's uid and frame number before the PCM.
    const std::size_t pcm = target.relay ? 1 + static_cast<uint8_t>(data[0]) + 4 : 0;
    // Frames outside Speak's recording window and messages too short to hold a timestamp are
    // ignored.
    if (!recording || data.size() < pcm + sizeof(int64_t)) return;
    int64_t sent = 0;
    std::memcpy(&sent, data.data() + pcm, sizeof(sent));
    // Latency in ms: sent at 1,000,000 µs and read at 1,012,500 µs gives 12.5.
    latencies.push_back(static_cast<double>(NowMicros() - sent) / 1000.0);
  }

  void Open(Client& client, const std::string& id_token) {
    auto& socket = beast::get_lowest_layer(client.ws);
    socket.async_connect(
        tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), target.port),
        [this, &client, id_token](beast::error_code error) {
          if (error) return Fail("connect", error);
          beast::error_code ignored;
          // No-delay keeps the small frames from being held back for coalescing; a failure to set
          // it is ignored.
          beast::get_lowest_layer(client.ws).socket().set_option(tcp::no_delay(true), ignored);
          client.ws.async_handshake(
              "127.0.0.1", target.path, [this, &client, id_token](beast::error_code error) {
                if (error) return Fail("handshake", error);
                // Reading starts before auth and join are sent, so the relay's "joined" reply is
                // caught.
                Read(client);
                // A bare server has no join step, so a finished handshake counts as joined.
                if (!target.relay) {
                  ++joined;
                  return;
                }
                // Auth is queued before join, and the queue writes them in that order.
                Send(client, nlohmann::json{{"type", "auth"}, {"token", id_token}}.dump(), false);
                Send(client,
                     nlohmann::json{{"type", "join"},
                                    {"partyId", target.party_id},
                                    {"token", target.voice_token}}
                         .dump(),
                     false);
              });
        });
  }

  // Runs the clients until `done` or `deadline`; whether `done` came. Throws on a failure.
  template <typename Done>
  bool RunUntil(Done done, Clock::time_point deadline) {
    while (!done() && Clock::now() < deadline && failure.empty()) {
      // run_for returns after 10 ms or sooner when no work is left, so `done`, the deadline and
      // `failure` are checked at least every 10 ms.
      io.run_for(std::chrono::milliseconds(10));
      // After run_for stops, the io_context runs nothing more until it is restarted.
      io.restart();
    }
    if (!failure.empty()) throw std::runtime_error("voice fleet: " + failure);
    return done();
  }
};

VoiceFleet::VoiceFleet(const Target& target, const std::vector<std::string>& id_tokens)
    : state_(std::make_unique<State>()) {
  state_->target = target;
  for (const std::string& token : id_tokens) {
    // Each Client sits behind a unique_ptr so its address stays fixed while the vector grows; the
    // handlers hold references to it.
    state_->clients.push_back(std::make_unique<State::Client>(state_->io));
    state_->Open(*state_->clients.back(), token);
  }
  if (!state_->RunUntil([this] { return state_->joined == state_->clients.size(); },
                        Clock::now() + kJoinTimeout)) {
    throw std::runtime_error("voice fleet: joining timed out");
  }
}

VoiceFleet::~VoiceFleet() {
  for (auto& client : state_->clients) {
    beast::error_code ignored;
    // Closing the sockets makes the pending reads and writes finish with errors; the 100 ms run
    // lets those handlers run before the clients are destroyed.
    beast::get_lowest_layer(client->ws).socket().close(ignored);
  }
  state_->io.run_for(std::chrono::milliseconds(100));
}

std::vector<double> VoiceFleet::Speak(int speakers, std::chrono::milliseconds duration) {
  State& state = *state_;
  state.latencies.clear();
  // Turns on latency collection in OnMessage; it is turned off again only after the drain.
  state.recording = true;
  const Clock::time_point start = Clock::now();
  const Clock::time_point stop = start + duration;
  boost::asio::steady_timer timer(state.io);
  // Ticks are scheduled from `start` in fixed steps, not from when the last tick ran, so lateness
  // does not build up.
  Clock::time_point next = start;
  std::function<void()> tick = [&] {
    for (int i = 0; i < speakers; ++i) {
      std::string frame(kFrameBytes, '\0');
      const int64_t now = NowMicros();
      // The timestamp is taken just before the send is queued, so queueing and writing count
      // toward the latency.
      std::memcpy(frame.data(), &now, sizeof(now));
      state.Send(*state.clients[i], std::move(frame), true);
    }
    next += kFrameInterval;
    // A 5,000 ms duration sends at 0, 20, …, 4,980 ms: 250 frames per speaker.
    if (next >= stop) return;
    timer.expires_at(next);
    // The handler calls `tick` by reference, so `tick` and `timer` must outlive RunUntil below.
    timer.async_wait([&](beast::error_code error) {
      if (!error) tick();
    });
  };
  tick();
  // `done` is never true, so this runs until the drain after the last frame ends or a failure
  // throws.
  state.RunUntil([] { return false; }, stop + kDrain);
  state.recording = false;
  return state.latencies;
}

}  // namespace lyravine::bench
