/*
 * Runs one voice WebSocket from handshake to close. A read loop sends text messages to sign-in or
 * join and binary frames to the joined channel. Everything written goes through one deque, with at
 * most one write outstanding, which `writing_` tracks. `closing_` is shared by every path: once it
 * is set, incoming messages are ignored and nothing new is queued. Two timers can close the
 * session: the join deadline if no channel is joined in time, and the caller expiry when the
 * signed-in token runs out. An auth message must come before a join, because `Join` refuses while
 * `uid_` is empty.
 */
#include "voice/voice_session.h"

#include <algorithm>

#include "auth/auth_error.h"
#include "core/limits.h"
#include "http/log.h"
#include "voice/voice_channels.h"
#include "voice/voice_messages.h"

namespace lyravine::voice {
namespace {

namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;

// The longest uid a forwarded frame can name (its length is one byte).
constexpr std::size_t kMaxFramedUidBytes = 255;

}  // namespace

// Both timers use the stream's executor, so their handlers run alongside the read and write
// handlers and not at the same time as them.
VoiceSession::VoiceSession(boost::asio::ip::tcp::socket&& socket, VoiceSessionContext& context)
    : ws_(std::move(socket)),
      context_(context),
      caller_expiry_(ws_.get_executor()),
      join_deadline_(ws_.get_executor()),
      rate_(FrameRateLimit::Clock::now()) {}

// `Leave` returns at once when `channel_` is already empty, so running it here after `Close` or a
// read error does nothing more.
VoiceSession::~VoiceSession() { Leave(); }

void VoiceSession::Run(http::UpgradeRequest upgrade) {
  // The request is kept as a member because `async_accept` still reads it after `Run` returns.
  upgrade_ = std::move(upgrade);
  beast::error_code ignored;
  auto& socket = beast::get_lowest_layer(ws_).socket();
  // Frames are small and due at once; a small send buffer keeps a slow listener's backlog in
  // the queue below, where old audio gives way.
  socket.set_option(boost::asio::ip::tcp::no_delay(true), ignored);
  socket.set_option(boost::asio::socket_base::send_buffer_size(limits::kVoiceSocketSendBufferBytes),
                    ignored);
  // The stream's own TCP deadline is switched off so that the WebSocket timeouts set below govern
  // the connection.
  beast::get_lowest_layer(ws_).expires_never();
  websocket::stream_base::timeout timeouts{};
  timeouts.handshake_timeout = std::chrono::seconds(limits::kHttpReadTimeoutSeconds);
  timeouts.idle_timeout = std::chrono::seconds(limits::kWebSocketIdleSeconds);
  timeouts.keep_alive_pings = true;
  ws_.set_option(timeouts);
  // The larger of the two limits lets both kinds of message through the stream; audio frames are
  // checked again against their own bounds in `HandleAudio`.
  ws_.read_message_max(std::max(limits::kMaxVoiceTextBytes, limits::kMaxVoiceFrameBytes));
  ws_.async_accept(upgrade_,
                   beast::bind_front_handler(&VoiceSession::OnAccept, shared_from_this()));
}

void VoiceSession::OnAccept(beast::error_code error) {
  // On a failed handshake no read is started. Once this handler returns, nothing holds the session
  // any longer.
  if (error) {
    http::LogEvent("voice handshake failed: " + error.message());
    return;
  }
  join_deadline_.expires_after(std::chrono::seconds(limits::kVoiceJoinSeconds));
  // The handler holds only a weak pointer, so a pending deadline does not keep the session alive.
  // Cancelling the timer after a join ends the wait with an error, and the handler then does
  // nothing.
  join_deadline_.async_wait([weak = weak_from_this()](beast::error_code error) {
    const std::shared_ptr<VoiceSession> self = weak.lock();
    if (error || !self || self->channel_) return;
    self->Close(CloseCode::policy_error, "voice/join-timeout");
  });
  DoRead();
}

void VoiceSession::DoRead() {
  ws_.async_read(buffer_, beast::bind_front_handler(&VoiceSession::OnRead, shared_from_this()));
}

void VoiceSession::OnRead(beast::error_code error, std::size_t) {
  // The stream is already broken here, so the session stops without a close handshake. Not
  // starting another read ends the loop.
  if (error) {
    closing_ = true;
    Leave();
    join_deadline_.cancel();
    caller_expiry_.cancel();
    return;
  }
  const std::string message = beast::buffers_to_string(buffer_.data());
  // The buffer is emptied so the next read starts with no leftover bytes.
  buffer_.consume(buffer_.size());
  if (!closing_) {
    if (ws_.got_text()) {
      HandleText(message);
    } else {
      HandleAudio(message);
    }
  }
  // Reading goes on while closing, so that the close handshake completes.
  DoRead();
}

void VoiceSession::HandleText(std::string_view text) {
  Result<VoiceClientMessage> message = ParseVoiceMessage(text);
  if (!message.ok()) return Close(CloseCode::policy_error, "voice/bad-message");
  // An auth message is accepted at any time, including after a join, to renew the token. Any other
  // message is taken as a join, and a second join closes the session.
  if (message->type == VoiceClientMessage::Type::kAuth) return Authenticate(message->token);
  if (channel_) return Close(CloseCode::policy_error, "voice/bad-message");
  Join(message->party_id, *message->token);
}

void VoiceSession::Authenticate(const std::optional<std::string>& token) {
  if (!token || token->empty()) return Close(CloseCode::policy_error, "unauthenticated");
  Result<auth::Caller> caller = context_.resolve_caller("Bearer " + *token);
  if (!caller.ok()) return Refuse(caller.status());
  // A caller without a uid is refused like a missing token.
  if (!caller->uid || caller->uid->size() > kMaxFramedUidBytes) {
    return Close(CloseCode::policy_error, "unauthenticated");
  }
  // A channel's connections are keyed by uid, so a connection acts for one person throughout.
  if (!uid_.empty() && *caller->uid != uid_) {
    return Close(CloseCode::policy_error, "voice/identity-changed");
  }
  uid_ = *caller->uid;
  // Each successful auth raises the generation. Suppose auth 1's expiry handler is already queued
  // when auth 2 arrives: auth 2 sets the generation to 2, the queued handler carries 1, and
  // `OnCallerExpired` ignores it.
  const uint64_t generation = ++caller_generation_;
  caller_expiry_.expires_at(
      std::chrono::system_clock::time_point(std::chrono::microseconds(caller->expires_at.micros)));
  caller_expiry_.async_wait([weak = weak_from_this(), generation](beast::error_code error) {
    const std::shared_ptr<VoiceSession> self = weak.lock();
    if (error || !self) return;
    self->OnCallerExpired(generation);
  });
}

void VoiceSession::OnCallerExpired(uint64_t generation) {
  if (generation != caller_generation_) return;
  Close(CloseCode::policy_error, "auth/user-token-expired");
}

void VoiceSession::Join(const std::string& party_id, const std::string& token) {
  if (uid_.empty()) return Close(CloseCode::policy_error, "unauthenticated");
  // The channel registers this session under `uid_`, which `Authenticate` keeps from changing
  // afterwards.
  Result<std::shared_ptr<VoiceChannel>> channel = context_.channels.Join(*this, party_id, token);
  if (!channel.ok()) return Refuse(channel.status());
  channel_ = std::move(channel).value();
  join_deadline_.cancel();
  // The joined message is not droppable, so the drop-oldest rule in `Enqueue` cannot discard it.
  Enqueue(Outgoing{std::make_shared<const std::string>(JoinedMessage(party_id, uid_)),
                   /*binary=*/false, /*droppable=*/false});
}

void VoiceSession::HandleAudio(std::string_view pcm) {
  if (!channel_) return Close(CloseCode::policy_error, "voice/not-joined");
  if (Status frame = CheckAudioFrame(pcm.size()); !frame.ok()) {
    // A too-large frame gets its own close reason; every other failed frame check gets
    // "voice/bad-frame".
    return Close(CloseCode::policy_error, frame.code() == Code::kResourceExhausted
                                              ? "voice/frame-too-large"
                                              : "voice/bad-frame");
  }
  // The rate is checked only for frames that passed the size check, and each frame that passes
  // costs one take.
  if (!rate_.Take(FrameRateLimit::Clock::now())) {
    return Close(CloseCode::policy_error, "voice/too-many-frames");
  }
  // `pcm` points into the string held by `OnRead`, so it is valid only for the length of this
  // call.
  channel_->Forward(*this, pcm);
}

void VoiceSession::Refuse(const Status& status) {
  // Refusals are sorted in a fixed order: auth wire errors first, then the relay's "voice/"
  // reasons, then bad arguments. Anything else is logged and closes with an internal error named
  // by its code.
  if (const std::optional<auth::AuthWireError> wire = auth::SplitAuthError(status)) {
    return Close(CloseCode::policy_error, wire->code);
  }
  // The relay's own refusals carry their close reason as the message.
  if (status.message().starts_with("voice/")) {
    return Close(CloseCode::policy_error, status.message());
  }
  if (status.code() == Code::kInvalidArgument) {
    return Close(CloseCode::policy_error, "voice/bad-message");
  }
  http::LogEvent("voice join failed: " + status.ToString());
  Close(CloseCode::internal_error, std::string(CodeName(status.code())));
}

void VoiceSession::SendDroppable(std::shared_ptr<const std::string> message, bool binary) {
  Enqueue(Outgoing{std::move(message), binary, /*droppable=*/true});
}

void VoiceSession::Enqueue(Outgoing message) {
  if (closing_) return;
  // The count includes a droppable message currently being written, because `OnWrite` decrements
  // the count only after that write ends.
  if (message.droppable && droppable_waiting_ >= limits::kMaxQueuedVoiceMessages) {
    // The message being written keeps its place: its buffers are in use.
    const auto oldest = std::find_if(queue_.begin() + (writing_ ? 1 : 0), queue_.end(),
                                     [](const Outgoing& waiting) { return waiting.droppable; });
    if (oldest != queue_.end()) {
      queue_.erase(oldest);
      --droppable_waiting_;
    }
  }
  if (message.droppable) ++droppable_waiting_;
  queue_.push_back(std::move(message));
  // Only one `async_write` may run on the stream at a time. When a write is already in flight,
  // `OnWrite` starts the next one.
  if (!writing_) DoWrite();
}

void VoiceSession::DoWrite() {
  writing_ = true;
  // The message stays at the front of the queue until its write completes, so its shared bytes
  // stay alive while the stream reads them.
  const Outgoing& front = queue_.front();
  ws_.binary(front.binary);
  ws_.async_write(boost::asio::buffer(*front.bytes),
                  beast::bind_front_handler(&VoiceSession::OnWrite, shared_from_this()));
}

// The finished message is popped only now, and the droppable count is reduced to match.
void VoiceSession::OnWrite(beast::error_code error, std::size_t) {
  writing_ = false;
  if (queue_.front().droppable) --droppable_waiting_;
  queue_.pop_front();
  if (error) {
    // After a write error the queue is cleared and no close handshake is attempted on the broken
    // stream.
    closing_ = true;
    queue_.clear();
    Leave();
    return;
  }
  // `Close` defers the close frame to this point because `async_close` is also a write and must
  // not overlap the write that was in flight.
  if (close_after_write_) {
    close_after_write_ = false;
    ws_.async_close(websocket::close_reason(close_code_, close_reason_),
                    beast::bind_front_handler(&VoiceSession::OnClose, shared_from_this()));
    return;
  }
  if (!queue_.empty()) DoWrite();
}

void VoiceSession::Close(CloseCode code, std::string reason) {
  // `Close` acts only once. The session leaves the channel first so that the channel stops sending
  // it frames, then both timers are cancelled.
  if (closing_) return;
  closing_ = true;
  close_code_ = code;
  close_reason_ = std::move(reason);
  Leave();
  join_deadline_.cancel();
  caller_expiry_.cancel();
  // The message being written stays: its buffers are in use until the write completes.
  queue_.erase(writing_ ? queue_.begin() + 1 : queue_.begin(), queue_.end());
  // After the erase, only the in-flight message can remain. It is counted when droppable so that
  // the decrement in `OnWrite` balances.
  droppable_waiting_ = writing_ && queue_.front().droppable ? 1 : 0;
  if (writing_) {
    close_after_write_ = true;
    return;
  }
  ws_.async_close(websocket::close_reason(close_code_, close_reason_),
                  beast::bind_front_handler(&VoiceSession::OnClose, shared_from_this()));
}

void VoiceSession::OnClose(beast::error_code error) {
  if (error) http::LogEvent("voice close failed: " + error.message());
}

void VoiceSession::Leave() {
  if (!channel_) return;
  // The channel is taken out before `Remove`, so any call to `Leave` made during `Remove` finds
  // `channel_` empty. The local pointer keeps the channel alive for the duration of the call.
  const std::shared_ptr<VoiceChannel> channel = std::move(channel_);
  channel_.reset();
  channel->Remove(*this);
}

}  // namespace lyravine::voice
