#include "http/listen_session.h"

#include <array>

#include "auth/auth_error.h"
#include "core/limits.h"
#include "core/value_codec.h"
#include "http/log.h"
#include "http/reserved_paths.h"
#include "http/response_codec.h"

namespace lyravine::http {
namespace {

namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;

// The time a client has to finish the WebSocket handshake.
constexpr std::chrono::seconds kHandshakeTimeout(limits::kHttpReadTimeoutSeconds);

}  // namespace

ListenSession::ListenSession(boost::asio::ip::tcp::socket&& socket, ServerContext& context)
    : ws_(std::move(socket)), context_(context), caller_expiry_(ws_.get_executor()) {}

ListenSession::~ListenSession() { UnlistenAll(); }

void ListenSession::Run(beast::http::request<beast::http::string_body> upgrade) {
  upgrade_ = std::move(upgrade);
  // The WebSocket keeps its own timers; the TCP stream's would cut long-lived listeners.
  beast::get_lowest_layer(ws_).expires_never();
  websocket::stream_base::timeout timeouts{};
  timeouts.handshake_timeout = kHandshakeTimeout;
  timeouts.idle_timeout = std::chrono::seconds(limits::kWebSocketIdleSeconds);
  timeouts.keep_alive_pings = true;
  ws_.set_option(timeouts);
  ws_.read_message_max(limits::kMaxWebSocketMessageBytes);
  ws_.text(true);
  ws_.async_accept(upgrade_,
                   beast::bind_front_handler(&ListenSession::OnAccept, shared_from_this()));
}

void ListenSession::OnAccept(beast::error_code error) {
  if (error) {
    LogEvent("websocket handshake failed: " + error.message());
    return;
  }
  DoRead();
}

void ListenSession::DoRead() {
  ws_.async_read(buffer_, beast::bind_front_handler(&ListenSession::OnRead, shared_from_this()));
}

void ListenSession::OnRead(beast::error_code error, std::size_t) {
  if (error) {
    if (error != websocket::error::closed) LogEvent("websocket closed: " + error.message());
    closing_ = true;
    UnlistenAll();
    return;
  }
  const std::string text = beast::buffers_to_string(buffer_.data());
  buffer_.consume(buffer_.size());
  HandleMessage(text);
  DoRead();
}

void ListenSession::HandleMessage(std::string_view text) {
  // A session being closed takes no new listens; their snapshots would only be dropped.
  if (closing_) return;
  Result<nlohmann::json> json = ParseJson(text);
  if (!json.ok()) return SendError(std::nullopt, json.status());
  Result<ClientMessage> message = ParseClientMessage(*json);
  if (!message.ok()) return SendError(MessageId(*json), message.status());
  if (message->type == ClientMessage::Type::kUnlisten) return StopListen(message->id);
  if (message->type == ClientMessage::Type::kAuth) return Authenticate(message->token);
  StartListen(std::move(message).value());
}

void ListenSession::Authenticate(const std::optional<std::string>& token) {
  Result<auth::Caller> caller = context_.resolve_caller(token ? "Bearer " + *token : "");
  if (caller.ok()) {
    caller_ = std::move(caller).value();
  } else {
    // A rejected token leaves the session acting for nobody rather than for its last user.
    caller_ = auth::Caller::Nobody();
    SendError(std::nullopt, caller.status());
  }
  WatchCaller();
}

void ListenSession::WatchCaller() {
  const uint64_t generation = ++caller_generation_;
  caller_watch_.Reset();
  caller_expiry_.cancel();
  if (!caller_.signed_in()) return;
  std::weak_ptr<ListenSession> weak = weak_from_this();
  auto executor = ws_.get_executor();
  // Runs on the writer thread: only hand the news over to this session's strand.
  Result<auth::AccountWatch::Subscription> watch = context_.account_watch.Watch(
      *caller_.uid, [weak, executor, generation](const Status& reason) {
        std::shared_ptr<ListenSession> self = weak.lock();
        if (!self) return;
        boost::asio::post(executor, [self = std::move(self), generation, reason] {
          self->OnCallerRevoked(generation, reason);
        });
      });
  if (!watch.ok()) return OnCallerRevoked(generation, watch.status());
  caller_watch_ = std::move(watch).value();
  caller_expiry_.expires_at(
      std::chrono::system_clock::time_point(std::chrono::microseconds(caller_.expires_at.micros)));
  caller_expiry_.async_wait([weak, generation](beast::error_code error) {
    std::shared_ptr<ListenSession> self = weak.lock();
    if (error || !self) return;
    self->OnCallerRevoked(generation,
                          auth::UserTokenExpired("the ID token expired before a fresh one came"));
  });
}

void ListenSession::OnCallerRevoked(uint64_t caller_generation, const Status& reason) {
  if (caller_generation != caller_generation_ || closing_) return;
  const std::optional<auth::AuthWireError> wire = auth::SplitAuthError(reason);
  LogEvent("websocket closed: " + reason.message());
  // The close reason names the account error, so that the client knows to sign in again.
  Close(wire ? wire->code : std::string(CodeName(reason.code())));
}

void ListenSession::StartListen(ClientMessage message) {
  const int64_t id = message.id;
  if (listens_.contains(id)) {
    return SendError(id, InvalidArgument("listen id " + std::to_string(id) + " is in use"));
  }
  if (listens_.size() >= limits::kMaxListensPerSession) {
    return SendError(id, Status(Code::kResourceExhausted,
                                "a connection holds at most " +
                                    std::to_string(limits::kMaxListensPerSession) + " listens"));
  }
  const ResourcePath& watched =
      message.target.document ? *message.target.document : message.target.query->collection;
  if (Status reserved = CheckNotReserved(watched); !reserved.ok()) return SendError(id, reserved);
  // A query listen is decided when it starts, from the query alone, as a one-shot query is.
  if (Status allowed = context_.documents.CheckListen(caller_, message.target); !allowed.ok()) {
    return SendError(id, allowed);
  }
  const uint64_t generation = next_generation_++;
  std::weak_ptr<ListenSession> weak = weak_from_this();
  auto executor = ws_.get_executor();
  // Runs on the database's listener thread: encode the body that every session shares there,
  // off the io threads, and hand the snapshot over to this session's strand. The strong
  // reference is moved into the posted work so that the session is never destroyed on the
  // listener thread.
  auto callback = [weak, executor, id, generation,
                   document = message.target.document](std::shared_ptr<const docs::Snapshot> snap) {
    std::shared_ptr<ListenSession> self = weak.lock();
    if (!self) return;
    self->context_.snapshot_bodies.Get(snap, document ? &*document : nullptr);
    boost::asio::post(executor, [self = std::move(self), id, generation, snap = std::move(snap)] {
      self->OnSnapshot(id, generation, snap);
    });
  };
  Result<docs::ListenId> listen_id = context_.database.Listen(message.target, std::move(callback));
  if (!listen_id.ok()) return SendError(id, listen_id.status());
  listens_[id] = ActiveListen{generation, *listen_id, std::move(message.target)};
}

void ListenSession::StopListen(int64_t id) {
  auto it = listens_.find(id);
  if (it == listens_.end()) {
    return SendError(id, NotFound("no listen with id " + std::to_string(id)));
  }
  context_.database.Unlisten(it->second.listen_id);
  listens_.erase(it);
}

void ListenSession::OnSnapshot(int64_t id, uint64_t generation,
                               const std::shared_ptr<const docs::Snapshot>& snapshot) {
  auto it = listens_.find(id);
  // Snapshots already posted when their listen ended are dropped here.
  if (it == listens_.end() || it->second.generation != generation) return;
  // The caller must be able to read what the snapshot shows; otherwise the listen ends here.
  if (Status allowed = context_.documents.CheckSnapshot(caller_, it->second.target, *snapshot);
      !allowed.ok()) {
    context_.database.Unlisten(it->second.listen_id);
    listens_.erase(it);
    return SendError(id, allowed);
  }
  const ResourcePath* document =
      it->second.target.document ? &*it->second.target.document : nullptr;
  // The shared body is encoded once for every session; a snapshot with fields hidden from this
  // caller is encoded for it alone.
  std::shared_ptr<const docs::Snapshot> visible = context_.documents.Visible(caller_, snapshot);
  std::shared_ptr<const std::string> body =
      visible == snapshot
          ? context_.snapshot_bodies.Get(snapshot, document)
          : std::make_shared<const std::string>(EncodeSnapshotBody(*visible, document));
  Enqueue(Outgoing{R"({"type":"snapshot","id":)" + std::to_string(id) + ",", std::move(body)});
}

void ListenSession::SendError(std::optional<int64_t> id, const Status& status) {
  std::string head = R"({"type":"error","id":)";
  head += id ? std::to_string(*id) : "null";
  head += ',';
  const std::string error = EncodeError(status);
  head.append(error, 1);  // the error object without its opening brace
  Enqueue(Outgoing{std::move(head), nullptr});
}

void ListenSession::Enqueue(Outgoing message) {
  if (closing_) return;
  if (queue_.size() >= limits::kMaxQueuedMessagesPerSession) return CloseTooSlow();
  queue_.push_back(std::move(message));
  if (!writing_) DoWrite();
}

void ListenSession::DoWrite() {
  writing_ = true;
  const Outgoing& front = queue_.front();
  std::array<boost::asio::const_buffer, 2> buffers{
      boost::asio::buffer(front.head),
      front.body ? boost::asio::buffer(*front.body) : boost::asio::const_buffer()};
  ws_.async_write(buffers, beast::bind_front_handler(&ListenSession::OnWrite, shared_from_this()));
}

void ListenSession::OnWrite(beast::error_code error, std::size_t) {
  writing_ = false;
  queue_.pop_front();
  if (error) {
    closing_ = true;
    queue_.clear();
    UnlistenAll();
    return;
  }
  if (close_after_write_) {
    close_after_write_ = false;
    ws_.async_close(websocket::close_reason(websocket::close_code::policy_error, close_reason_),
                    beast::bind_front_handler(&ListenSession::OnClose, shared_from_this()));
    return;
  }
  if (!queue_.empty()) DoWrite();
}

void ListenSession::CloseTooSlow() {
  LogEvent("websocket closed: the client reads too slowly");
  Close("too slow");
}

void ListenSession::Close(std::string reason) {
  closing_ = true;
  close_reason_ = std::move(reason);
  UnlistenAll();
  // The message being written stays: its buffers are in use until the write completes.
  queue_.erase(writing_ ? queue_.begin() + 1 : queue_.begin(), queue_.end());
  if (writing_) {
    close_after_write_ = true;
    return;
  }
  ws_.async_close(websocket::close_reason(websocket::close_code::policy_error, close_reason_),
                  beast::bind_front_handler(&ListenSession::OnClose, shared_from_this()));
}

void ListenSession::OnClose(beast::error_code error) {
  if (error) LogEvent("websocket close failed: " + error.message());
}

void ListenSession::UnlistenAll() {
  for (const auto& [id, listen] : listens_) context_.database.Unlisten(listen.listen_id);
  listens_.clear();
}

}  // namespace lyravine::http
