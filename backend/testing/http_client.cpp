/*
 * Gives tests blocking HTTP calls built on asynchronous operations. Each call starts one async
 * operation whose lambda stores the error in a local variable. `RunPending` then drives the
 * private io_context until that operation finishes, within a 30-second stream deadline.
 * `EnsureConnected` reuses the kept-alive stream while it is open; `Send` retries once on a fresh
 * connection, and `SendRaw` always uses a connection of its own.
 */
#include "http_client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <stdexcept>

namespace lyravine::testing {
namespace {

namespace beast = boost::beast;
namespace beast_http = boost::beast::http;
using tcp = boost::asio::ip::tcp;

constexpr std::chrono::seconds kExchangeTimeout(30);

// Bodies of up to 64 MiB, above the server's own limit, so that tests can read any answer.
constexpr std::uint64_t kMaxResponseBodyBytes = 64ull * 1024 * 1024;

// Runs the io_context until the pending operation completes; the stream's deadline bounds it.
void RunPending(boost::asio::io_context& io_context) {
  // After a previous `run` has run out of work, the io_context counts as stopped. Without
  // `restart`, `run` would return at once.
  io_context.restart();
  io_context.run();
}

void Check(const beast::error_code& error, std::string_view what) {
  if (error) throw std::runtime_error(std::string(what) + ": " + error.message());
}

HttpResponse ReadResponse(beast::tcp_stream& stream, boost::asio::io_context& io_context) {
  beast::flat_buffer buffer;
  beast_http::response_parser<beast_http::string_body> parser;
  parser.body_limit(kMaxResponseBodyBytes);
  beast::error_code error;
  stream.expires_after(kExchangeTimeout);
  beast_http::async_read(stream, buffer, parser,
                         [&](beast::error_code e, std::size_t) { error = e; });
  RunPending(io_context);
  Check(error, "reading the response");
  HttpResponse response;
  response.status = static_cast<int>(parser.get().result_int());
  response.body = parser.get().body();
  for (const auto& field : parser.get()) {
    std::string name(field.name_string());
    // Names are lower-cased so that `Header` can find them whatever case the server used. When a
    // name repeats, the last value wins.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    response.headers[name] = std::string(field.value());
  }
  return response;
}

}  // namespace

std::string HttpResponse::Header(const std::string& lower_case_name) const {
  auto it = headers.find(lower_case_name);
  return it == headers.end() ? "" : it->second;
}

HttpClient::HttpClient(uint16_t port) : port_(port) {}

void HttpClient::EnsureConnected() {
  // A stream that is still open is reused; otherwise a new one replaces the old.
  if (stream_ && stream_->socket().is_open()) return;
  stream_.emplace(io_context_);
  beast::error_code error;
  stream_->expires_after(kExchangeTimeout);
  stream_->async_connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port_),
                         [&](beast::error_code e) { error = e; });
  RunPending(io_context_);
  Check(error, "connecting");
}

HttpResponse HttpClient::Get(std::string_view target,
                             const std::map<std::string, std::string>& headers) {
  return Send(beast_http::verb::get, target, "", headers);
}

HttpResponse HttpClient::Post(std::string_view target, std::string body,
                              const std::map<std::string, std::string>& headers) {
  return Send(beast_http::verb::post, target, std::move(body), headers);
}

HttpResponse HttpClient::Send(beast_http::verb method, std::string_view target, std::string body,
                              const std::map<std::string, std::string>& headers) {
  beast_http::request<beast_http::string_body> request(
      method, beast::string_view(target.data(), target.size()), 11);
  request.set(beast_http::field::host, "127.0.0.1");
  if (method == beast_http::verb::post) {
    request.set(beast_http::field::content_type, "application/json");
  }
  for (const auto& [name, value] : headers) request.set(name, value);
  request.body() = std::move(body);
  // Sets the body's length header, so the server knows where each request ends on the shared
  // connection.
  request.prepare_payload();
  // A kept-alive connection may have been closed by the server in between; retry once on a new
  // connection when the first attempt fails before any answer.
  for (int attempt = 0;; ++attempt) {
    EnsureConnected();
    beast::error_code error;
    stream_->expires_after(kExchangeTimeout);
    beast_http::async_write(*stream_, request,
                            [&](beast::error_code e, std::size_t) { error = e; });
    RunPending(io_context_);
    try {
      Check(error, "writing the request");
      HttpResponse response = ReadResponse(*stream_, io_context_);
      // When the server announces it will close, the stream is dropped so that the next call
      // reconnects instead of failing its first attempt.
      if (response.Header("connection") == "close") stream_.reset();
      return response;
    } catch (const std::runtime_error&) {
      stream_.reset();
      if (attempt > 0) throw;
    }
  }
}

HttpResponse HttpClient::SendRaw(std::string_view bytes) {
  // Raw bytes get a fresh connection, which is dropped afterwards, so they never share a
  // kept-alive connection with other requests.
  stream_.reset();
  EnsureConnected();
  beast::error_code error;
  stream_->expires_after(kExchangeTimeout);
  boost::asio::async_write(*stream_, boost::asio::buffer(bytes.data(), bytes.size()),
                           [&](beast::error_code e, std::size_t) { error = e; });
  RunPending(io_context_);
  Check(error, "writing raw bytes");
  HttpResponse response = ReadResponse(*stream_, io_context_);
  stream_.reset();
  return response;
}

}  // namespace lyravine::testing
