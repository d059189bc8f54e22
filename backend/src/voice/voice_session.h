// One WebSocket on /v1/voice: signs in, joins one party's channel, sends the speaker's audio to
// the channel and writes what the channel sends it. Runs on the relay's thread. Everything
// waiting to be written sits in one bounded queue where audio and volume reports give way,
// oldest first, so a listener that reads too slowly hears the present instead of a growing delay.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/system_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "auth/caller.h"
#include "core/clock.h"
#include "http/web_socket_route.h"
#include "voice/audio_frames.h"

namespace lyravine::voice {

class VoiceChannel;
class VoiceChannels;

// What every session of one relay shares; it outlives the sessions.
struct VoiceSessionContext {
  const auth::CallerResolver& resolve_caller;
  VoiceChannels& channels;
  Clock& clock;
};

class VoiceSession : public std::enable_shared_from_this<VoiceSession> {
 public:
  using CloseCode = boost::beast::websocket::close_code;

  VoiceSession(boost::asio::ip::tcp::socket&& socket, VoiceSessionContext& context);
  // Leaves the channel, so that the channel never forwards to a dead session.
  ~VoiceSession();

  // Completes the WebSocket handshake for `upgrade` and starts reading.
  void Run(http::UpgradeRequest upgrade);

  // The signed-in user; "" before the first good auth message.
  const std::string& uid() const { return uid_; }
  // Numbers this session's forwarded frames, from 0.
  uint32_t NextSequence() { return next_sequence_++; }
  // Queues an audio frame (`binary`) or a volume report; when limits::kMaxQueuedVoiceMessages
  // of them wait already, the oldest one not being written is dropped.
  void SendDroppable(std::shared_ptr<const std::string> message, bool binary);
  // Leaves the channel, drops what waits and closes with `code` and `reason` once the message
  // being written is out. Later calls do nothing.
  void Close(CloseCode code, std::string reason);

 private:
  struct Outgoing {
    std::shared_ptr<const std::string> bytes;
    bool binary = false;
    bool droppable = false;
  };

  void OnAccept(boost::beast::error_code error);
  void DoRead();
  void OnRead(boost::beast::error_code error, std::size_t bytes);
  void HandleText(std::string_view text);
  void HandleAudio(std::string_view pcm);
  void Authenticate(const std::optional<std::string>& token);
  void Join(const std::string& party_id, const std::string& token);
  void OnCallerExpired(uint64_t generation);
  // Closes with the close reason a refusal carries (see PartyVoiceState::CheckJoin).
  void Refuse(const Status& status);
  void Enqueue(Outgoing message);
  void DoWrite();
  void OnWrite(boost::beast::error_code error, std::size_t bytes);
  void OnClose(boost::beast::error_code error);
  void Leave();

  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
  boost::beast::flat_buffer buffer_;
  VoiceSessionContext& context_;
  http::UpgradeRequest upgrade_;
  std::string uid_;
  uint64_t caller_generation_ = 0;  // tells the expiry timers of earlier auth messages apart
  boost::asio::system_timer caller_expiry_;
  boost::asio::steady_timer join_deadline_;
  std::shared_ptr<VoiceChannel> channel_;  // set while joined
  FrameRateLimit rate_;
  uint32_t next_sequence_ = 0;
  std::deque<Outgoing> queue_;
  std::size_t droppable_waiting_ = 0;
  bool writing_ = false;
  bool closing_ = false;
  bool close_after_write_ = false;
  CloseCode close_code_ = CloseCode::normal;
  std::string close_reason_;
};

}  // namespace lyravine::voice
