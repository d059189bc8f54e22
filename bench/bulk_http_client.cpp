/*
 * Performs one HTTP/1.1 exchange per call over a fresh connection to 127.0.0.1. Get and Post both
 * go through Send, which connects, writes and reads in turn, and runs a private io_context until
 * each step completes. Any failing step throws, and the parsed reply is copied into a
 * testing::HttpResponse with lowercased header names.
 */
#include "bulk_http_client.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>
#include <cctype>
#include <chrono>
#include <stdexcept>
#include <utility>

namespace lyravine::bench {
namespace {

namespace beast = boost::beast;
namespace beast_http = boost::beast::http;
using tcp = boost::asio::ip::tcp;

// A single deadline for the whole exchange, since it is set once before connecting.
constexpr std::chrono::seconds kExchangeTimeout(60);
constexpr std::size_t kReadBufferBytes = std::size_t{1024} * 1024;
// Replies with a larger body make the read fail, which then throws.
constexpr std::uint64_t kMaxResponseBodyBytes = std::uint64_t{64} * 1024 * 1024;

// Runs the io_context until the pending operation completes; the stream's deadline bounds it.
void RunPending(boost::asio::io_context& io_context) {
  // restart() is needed because run() has already returned after the previous step, and a stopped
  // context would not run again.
  io_context.restart();
  io_context.run();
}

void ThrowOnError(const beast::error_code& error, std::string_view what) {
  if (error) throw std::runtime_error(std::string(what) + ": " + error.message());
}

testing::HttpResponse ToResponse(beast_http::response<beast_http::string_body>&& message) {
  testing::HttpResponse response;
  response.status = static_cast<int>(message.result_int());
  for (const auto& field : message) {
    std::string name(field.name_string());
    // Lowercased names let callers look up headers without regard to case.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    response.headers[name] = std::string(field.value());
  }
  response.body = std::move(message.body());
  return response;
}

}  // namespace

testing::HttpResponse BulkHttpClient::Get(std::string_view target) {
  return Send(beast_http::verb::get, target, "", {});
}

testing::HttpResponse BulkHttpClient::Post(std::string_view target, std::string body,
                                           const std::map<std::string, std::string>& headers) {
  return Send(beast_http::verb::post, target, std::move(body), headers);
}

testing::HttpResponse BulkHttpClient::Send(beast_http::verb method, std::string_view target,
                                           std::string body,
                                           const std::map<std::string, std::string>& headers) {
  // The 11 selects HTTP/1.1.
  beast_http::request<beast_http::string_body> request(
      method, beast::string_view(target.data(), target.size()), 11);
  request.set(beast_http::field::host, "127.0.0.1");
  // The default is set first, so a Content-Type among the caller's headers replaces it.
  request.set(beast_http::field::content_type, "application/octet-stream");
  for (const auto& [name, value] : headers) request.set(name, value);
  request.body() = std::move(body);
  // Sets Content-Length from the body, including an empty body for Get.
  request.prepare_payload();

  // A fresh context and stream for each call, so no connection is reused between exchanges.
  boost::asio::io_context io_context;
  beast::tcp_stream stream(io_context);
  beast::error_code error;
  stream.expires_after(kExchangeTimeout);
  stream.async_connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port_),
                       [&](beast::error_code e) { error = e; });
  RunPending(io_context);
  ThrowOnError(error, "connecting");
  beast_http::async_write(stream, request, [&](beast::error_code e, std::size_t) { error = e; });
  RunPending(io_context);
  ThrowOnError(error, "writing the request");

  beast::flat_buffer buffer;
  buffer.reserve(kReadBufferBytes);
  beast_http::response_parser<beast_http::string_body> parser;
  parser.body_limit(kMaxResponseBodyBytes);
  beast_http::async_read(stream, buffer, parser,
                         [&](beast::error_code e, std::size_t) { error = e; });
  RunPending(io_context);
  ThrowOnError(error, "reading the response");
  // release() hands over the parsed message, so its body is moved and not copied.
  return ToResponse(parser.release());
}

}  // namespace lyravine::bench
