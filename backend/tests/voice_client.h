// A small synchronous client of the voice relay for integration tests: text and binary
// messages, the close code and reason, and the speaker frames the relay forwards.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace lyravine::testing {

// One frame as the relay forwards it: who speaks, the speaker's frame number, the PCM.
struct SpeakerFrame {
  std::string uid;
  uint32_t sequence = 0;
  std::string pcm;
};

inline SpeakerFrame ParseSpeakerFrame(const std::string& data) {
  if (data.empty()) throw std::runtime_error("empty speaker frame");
  const std::size_t uid_bytes = static_cast<uint8_t>(data[0]);
  if (data.size() < 1 + uid_bytes + 4) throw std::runtime_error("short speaker frame");
  SpeakerFrame frame;
  frame.uid = data.substr(1, uid_bytes);
  for (int i = 3; i >= 0; --i) {
    frame.sequence = (frame.sequence << 8) | static_cast<uint8_t>(data[1 + uid_bytes + i]);
  }
  frame.pcm = data.substr(1 + uid_bytes + 4);
  return frame;
}

// 640 bytes (20 ms) of PCM whose first four bytes hold `mark`, little-endian, and whose
// samples are loud enough to show in volume reports.
inline std::string MarkedPcm(uint32_t mark) {
  std::string pcm(640, '\0');
  for (std::size_t i = 4; i < pcm.size(); i += 2)
    pcm[i + 1] = static_cast<char>(i % 4 ? 0x20 : 0xE0);
  for (int i = 0; i < 4; ++i) pcm[i] = static_cast<char>((mark >> (8 * i)) & 0xFF);
  return pcm;
}

inline uint32_t MarkOf(const std::string& pcm) {
  uint32_t mark = 0;
  for (int i = 3; i >= 0; --i) mark = (mark << 8) | static_cast<uint8_t>(pcm[i]);
  return mark;
}

class VoiceClient {
 public:
  struct Message {
    bool binary = false;
    std::string data;
  };

  // Connects to ws://127.0.0.1:<port>/v1/voice. A `receive_buffer` above 0 bounds the socket's
  // receive buffer, so that a client that stops reading backs up the relay quickly.
  explicit VoiceClient(uint16_t port, int receive_buffer = 0) : ws_(io_context_) {
    namespace beast = boost::beast;
    using tcp = boost::asio::ip::tcp;
    auto& socket = beast::get_lowest_layer(ws_).socket();
    socket.open(tcp::v4());
    if (receive_buffer > 0) {
      socket.set_option(boost::asio::socket_base::receive_buffer_size(receive_buffer));
    }
    socket.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
    socket.set_option(tcp::no_delay(true));
    ws_.handshake("127.0.0.1", "/v1/voice");
    ws_.read_message_max(1 << 20);
  }

  void SendJson(const nlohmann::json& message) {
    ws_.text(true);
    ws_.write(boost::asio::buffer(message.dump()));
  }
  void SendAudio(const std::string& pcm) {
    ws_.binary(true);
    ws_.write(boost::asio::buffer(pcm));
  }
  // Signs in and joins; the relay's "joined" message.
  nlohmann::json Join(const std::string& id_token, const std::string& party_id,
                      const std::string& voice_token) {
    SendJson({{"type", "auth"}, {"token", id_token}});
    SendJson({{"type", "join"}, {"partyId", party_id}, {"token", voice_token}});
    return NextText("joined");
  }

  // The next message; throws when none comes within `timeout` or the connection closes.
  Message Receive(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    boost::beast::error_code error;
    ws_.async_read(buffer_, [&](boost::beast::error_code e, std::size_t) { error = e; });
    RunFor(timeout);
    if (error) throw std::runtime_error("voice read: " + error.message());
    Message message{ws_.got_binary(), boost::beast::buffers_to_string(buffer_.data())};
    buffer_.consume(buffer_.size());
    return message;
  }
  // The next forwarded audio frame, skipping text messages.
  SpeakerFrame NextAudio(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    while (true) {
      Message message = Receive(timeout);
      if (message.binary) return ParseSpeakerFrame(message.data);
    }
  }
  // The next text message of `type`, skipping others.
  nlohmann::json NextText(const std::string& type,
                          std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    while (true) {
      Message message = Receive(timeout);
      if (message.binary) continue;
      nlohmann::json json = nlohmann::json::parse(message.data);
      if (json["type"] == type) return json;
    }
  }

  // Reads until the relay closes; its close code (0 when it sent none). The reason is then in
  // close_reason().
  int WaitForClose(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      boost::beast::error_code error;
      ws_.async_read(buffer_, [&](boost::beast::error_code e, std::size_t) { error = e; });
      RunFor(std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now()));
      buffer_.consume(buffer_.size());
      if (error == boost::beast::websocket::error::closed) return ws_.reason().code;
      if (error) return 0;
    }
    throw std::runtime_error("the relay did not close the connection");
  }
  std::string close_reason() const { return std::string(ws_.reason().reason.c_str()); }

 private:
  void RunFor(std::chrono::milliseconds timeout) {
    io_context_.restart();
    io_context_.run_for(timeout);
    if (!io_context_.stopped()) {
      boost::beast::get_lowest_layer(ws_).socket().cancel();
      io_context_.run();
      throw std::runtime_error("voice read timed out");
    }
  }

  boost::asio::io_context io_context_;
  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
  boost::beast::flat_buffer buffer_;
};

}  // namespace lyravine::testing
