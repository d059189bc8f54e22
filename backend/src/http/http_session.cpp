/*
 * Serves one TCP connection: it reads a request with bounded header and body, checks Host and then
 * Origin, and either hands a WebSocket upgrade to other threads or passes the request to the API
 * and writes its answer. It reads again while keep-alive holds. Every answered request sets
 * started_ and increments requests_in_flight before writing, and OnWrite decrements it and logs
 * the elapsed time, so each path into DoWrite or DoWriteFile must count first. A request over the
 * limits, or one Beast cannot parse, gets an error answer, after which the connection drains the
 * client's remaining bytes for a bounded time and closes.
 */
#include "http/http_session.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include "core/limits.h"
#include "http/listen_session.h"
#include "http/log.h"
#include "http/response_codec.h"
#include "http/target.h"

namespace lyravine::http {
namespace {

namespace beast = boost::beast;
namespace beast_http = boost::beast::http;

// Request targets are cut in log lines so that one huge target cannot flood the log.
constexpr std::size_t kMaxLoggedTargetBytes = 200;
// Size of the scratch buffer that DoDiscard reads unwanted request bytes into.
constexpr std::size_t kDiscardChunkBytes = std::size_t{64} * 1024;
// Beast reads no more than the buffer's free capacity at a time, so an unreserved buffer takes
// a large upload in pieces of a few hundred bytes, one system call each.
constexpr std::size_t kReadBufferBytes = std::size_t{64} * 1024;

std::string_view ToStd(beast::string_view text) { return {text.data(), text.size()}; }

std::string ResourceExhaustedMessage(std::string_view what, std::size_t limit) {
  return std::string(what) + " is larger than " + std::to_string(limit) + " bytes";
}

}  // namespace

HttpSession::HttpSession(boost::asio::ip::tcp::socket&& socket, ServerContext& context,
                         const HostAllowList& hosts, boost::asio::io_context& listen_context)
    : stream_(std::move(socket)),
      context_(context),
      hosts_(hosts),
      listen_context_(listen_context) {
  buffer_.reserve(kReadBufferBytes);
}

// Starts the first read through the stream's executor, where every later handler of this session
// also runs.
void HttpSession::Run() {
  boost::asio::dispatch(stream_.get_executor(),
                        beast::bind_front_handler(&HttpSession::DoRead, shared_from_this()));
}

void HttpSession::DoRead() {
  // A Beast parser reads a single message, so each request gets a fresh one and the limits are set
  // again.
  parser_.emplace();
  parser_->header_limit(limits::kMaxRequestHeaderBytes);
  parser_->body_limit(limits::kMaxRequestBodyBytes);
  // This deadline covers reading the whole request, header and body.
  stream_.expires_after(std::chrono::seconds(limits::kHttpReadTimeoutSeconds));
  beast_http::async_read(stream_, buffer_, *parser_,
                         beast::bind_front_handler(&HttpSession::OnRead, shared_from_this()));
}

void HttpSession::OnRead(beast::error_code error, std::size_t) {
  if (error == beast_http::error::end_of_stream || error == beast::error::timeout ||
      error == boost::asio::error::operation_aborted) {
    return DoClose();
  }
  // Origin and log prefix are taken even when the body failed, so refusal answers get CORS headers
  // and a readable log line. Without a complete header there is no origin to decorate with.
  if (parser_->is_header_done()) {
    origin_ = std::string(parser_->get()[beast_http::field::origin]);
    log_prefix_ = std::string(parser_->get().method_string()) + " " +
                  LoggedTarget(ToStd(parser_->get().target()), kMaxLoggedTargetBytes);
  } else {
    origin_.clear();
    log_prefix_ = "-";
  }
  if (error == beast_http::error::body_limit) {
    return Refuse(413,
                  Status(Code::kResourceExhausted,
                         ResourceExhaustedMessage("request body", limits::kMaxRequestBodyBytes)));
  }
  if (error == beast_http::error::header_limit) {
    return Refuse(
        431, Status(Code::kResourceExhausted,
                    ResourceExhaustedMessage("request header", limits::kMaxRequestHeaderBytes)));
  }
  // Every other parse error of Beast's HTTP category is answered 400. Body and header limits share
  // that category, which is why they are tested first. Errors of any other category close without
  // an answer.
  if (error.category() == beast_http::make_error_code(beast_http::error::bad_target).category()) {
    return Refuse(400, InvalidArgument("malformed HTTP request: " + error.message()));
  }
  if (error) return DoClose();

  // release moves the message out; the parser is not touched again until the next DoRead replaces
  // it.
  request_ = parser_->release();
  // Before anything else, upgrades and preflights included: a rebound name must learn nothing.
  if (!hosts_.IsAllowed(ToStd(request_[beast_http::field::host]))) return RefuseHost();
  if (beast::websocket::is_upgrade(request_)) return Upgrade();
  Dispatch();
}

// Counts and times the request like Dispatch does, because OnWrite will decrement and log it. The
// echoed host is cut to 200 bytes.
void HttpSession::RefuseHost() {
  started_ = std::chrono::steady_clock::now();
  ++context_.requests_in_flight;
  const std::string_view host = ToStd(request_[beast_http::field::host]);
  ApiResponse answer = ErrorResponse(Status(
      Code::kPermissionDenied, "host \"" + std::string(host.substr(0, kMaxLoggedTargetBytes)) +
                                   "\" is not served here; use 127.0.0.1 or an allowed host name"));
  answer.status = 421;  // Misdirected Request
  OnAnswer(std::move(answer));
}

void HttpSession::Dispatch() {
  started_ = std::chrono::steady_clock::now();
  ++context_.requests_in_flight;
  // Preflights are answered by the CORS policy alone and never reach the API routes.
  if (request_.method() == beast_http::verb::options) {
    return DoWrite(context_.cors.Preflight(origin_, request_.version()), request_.keep_alive());
  }
  // A request without an Origin header, as from a non-browser client, is not checked here.
  if (!origin_.empty() && !context_.cors.IsAllowed(origin_)) {
    // A page of another site can send simple requests without a preflight; refusing them here
    // keeps such a page from writing through a user's local service.
    return OnAnswer(
        ErrorResponse(Status(Code::kPermissionDenied,
                             "origin " + origin_.substr(0, 200) + " may not call this service")));
  }
  // target, path and headers point into request_, which stays in place until the answer is
  // written, because the next read starts only from OnWrite.
  ApiRequest request{.method = request_.method(),
                     .target = ToStd(request_.target()),
                     .path = TargetPath(ToStd(request_.target())),
                     .body = request_.body(),
                     .headers = &request_.base(),
                     .remote_address = RemoteAddress()};
  // Reads answer on the connection's strand and write at once; a commit's answer comes from the
  // writer thread and is posted to the strand.
  context_.api.Handle(request, [self = shared_from_this()](ApiResponse answer) {
    // dispatch runs the answer inline when the callback already runs on this executor, and queues
    // it there otherwise.
    boost::asio::dispatch(
        self->stream_.get_executor(),
        [self, answer = std::move(answer)]() mutable { self->OnAnswer(std::move(answer)); });
  });
}

void HttpSession::Upgrade() {
  const std::string_view path = TargetPath(ToStd(request_.target()));
  const WebSocketRoute* route = nullptr;
  // With duplicate paths the last matching route wins.
  for (const WebSocketRoute& candidate : context_.web_sockets) {
    if (candidate.path == path) route = &candidate;
  }
  std::optional<Status> refusal;
  // "/v1/listen" is always served by ListenSession; the path is checked before the origin, so an
  // unknown path answers not found for any origin.
  if (path != "/v1/listen" && route == nullptr) {
    refusal = NotFound("no WebSocket at " + std::string(path.substr(0, kMaxLoggedTargetBytes)));
  } else if (!origin_.empty() && !context_.cors.IsAllowed(origin_)) {
    // Browsers send their page's origin; only the app's own pages may open a WebSocket.
    refusal = Status(Code::kPermissionDenied,
                     "origin " + origin_.substr(0, 200) + " may not open a WebSocket");
  }
  // A refused upgrade is answered as an ordinary HTTP error and counted like any request.
  if (refusal) {
    started_ = std::chrono::steady_clock::now();
    ++context_.requests_in_flight;
    return OnAnswer(ErrorResponse(*refusal));
  }
  // The socket moves to threads of its own (the listen threads, or the route's): a WebSocket's
  // messages never queue ahead of the requests that the io threads answer.
  boost::asio::ip::tcp::socket socket = stream_.release_socket();
  beast::error_code error;
  const auto protocol = socket.local_endpoint(error).protocol();
  boost::asio::ip::tcp::socket moved(
      boost::asio::make_strand(route != nullptr ? *route->sessions : listen_context_));
  if (!error) {
    const auto handle = socket.release(error);
    if (!error) moved.assign(protocol, handle, error);
  }
  if (error) {
    LogEvent(log_prefix_ + " websocket handover failed: " + error.message());
    return;
  }
  LogEvent(log_prefix_ + " websocket open");
  if (route != nullptr) return route->open(std::move(moved), std::move(request_));
  std::make_shared<ListenSession>(std::move(moved), context_)->Run(std::move(request_));
}

// Empty when the peer's address can no longer be read.
std::string HttpSession::RemoteAddress() {
  beast::error_code error;
  const auto endpoint = stream_.socket().remote_endpoint(error);
  return error ? std::string() : endpoint.address().to_string();
}

// File answers skip the no-store Cache-Control that JSON answers get. The route's own headers are
// set after the defaults, so they can replace them.
void HttpSession::OnAnswer(ApiResponse answer) {
  if (answer.file) {
    FileResponse response(static_cast<beast_http::status>(answer.status), request_.version());
    response.set(beast_http::field::content_type, answer.content_type);
    for (const auto& [name, value] : answer.headers) response.set(name, value);
    response.body() = std::move(answer.file);
    return DoWriteFile(std::move(response), request_.keep_alive());
  }
  Response response(static_cast<beast_http::status>(answer.status), request_.version());
  response.set(beast_http::field::content_type, answer.content_type);
  response.set(beast_http::field::cache_control, "no-store");
  for (const auto& [name, value] : answer.headers) response.set(name, value);
  response.body() = std::move(answer.body);
  DoWrite(std::move(response), request_.keep_alive());
}

// Always answered as HTTP/1.1 without keep-alive: the read stopped mid-message, so the rest of the
// body is unread. discard_after_write_ makes OnWrite drain the connection instead of reading
// another request.
void HttpSession::Refuse(unsigned status, const Status& error) {
  started_ = std::chrono::steady_clock::now();
  ++context_.requests_in_flight;
  discard_after_write_ = true;
  Response response(static_cast<beast_http::status>(status), 11);
  response.set(beast_http::field::content_type, "application/json");
  response.body() = EncodeError(error);
  DoWrite(std::move(response), false);
}

// CORS headers are added here with this request's origin, after the answer is built, and the
// deadline is renewed for the write.
void HttpSession::DoWrite(Response response, bool keep_alive) {
  response_ = std::move(response);
  written_status_ = response_.result_int();
  context_.cors.Decorate(origin_, response_);
  response_.keep_alive(keep_alive);
  response_.prepare_payload();
  stream_.expires_after(std::chrono::seconds(limits::kHttpReadTimeoutSeconds));
  beast_http::async_write(
      stream_, response_,
      beast::bind_front_handler(&HttpSession::OnWrite, shared_from_this(), keep_alive));
}

void HttpSession::DoWriteFile(FileResponse response, bool keep_alive) {
  file_response_ = std::move(response);
  written_status_ = file_response_.result_int();
  context_.cors.Decorate(origin_, file_response_);
  file_response_.keep_alive(keep_alive);
  file_response_.prepare_payload();
  stream_.expires_after(std::chrono::seconds(limits::kHttpReadTimeoutSeconds));
  beast_http::async_write(
      stream_, file_response_,
      beast::bind_front_handler(&HttpSession::OnWrite, shared_from_this(), keep_alive));
}

void HttpSession::OnWrite(bool keep_alive, beast::error_code error, std::size_t) {
  --context_.requests_in_flight;
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - started_)
                          .count();
  LogEvent(log_prefix_ + " " + std::to_string(written_status_) + " " + std::to_string(micros) +
           "us" + (error ? " (write failed: " + error.message() + ")" : ""));
  // The descriptor of a streamed answer is released as soon as the answer is out.
  file_response_.body().reset();
  if (error) return DoClose();
  // Draining is checked before keep-alive, so a refused request never reaches another DoRead.
  if (discard_after_write_) return DoDiscard();
  if (!keep_alive) return DoClose();
  DoRead();
}

// The first call, with an empty buffer, half-closes the socket and sets the drain deadline; later
// calls just read again. Reading continues until an error, the client's end of stream or the
// deadline, and then the socket closes.
void HttpSession::DoDiscard() {
  if (discard_buffer_.empty()) {
    // The answer is out; say so with a FIN and give the client a bounded time to stop sending.
    beast::error_code ignored;
    stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
    discard_buffer_.resize(kDiscardChunkBytes);
    stream_.expires_after(std::chrono::seconds(limits::kDiscardBodySeconds));
  }
  stream_.async_read_some(boost::asio::buffer(discard_buffer_),
                          beast::bind_front_handler(&HttpSession::OnDiscard, shared_from_this()));
}

void HttpSession::OnDiscard(beast::error_code error, std::size_t) {
  if (error) return DoClose();
  DoDiscard();
}

// Shutdown and close errors are ignored, since the connection ends either way.
void HttpSession::DoClose() {
  beast::error_code ignored;
  stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
  stream_.socket().close(ignored);
}

}  // namespace lyravine::http
