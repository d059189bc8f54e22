// A small synchronous HTTP/1.1 client for integration tests: one keep-alive connection to
// 127.0.0.1, reopened when the server closes it, with a deadline on every exchange.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/verb.hpp>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace lyravine::testing {

using Headers = std::map<std::string, std::string>;

// The header that signs a request in with an ID token.
inline Headers Bearer(const std::string& id_token) {
  return {{"Authorization", "Bearer " + id_token}};
}

struct HttpResponse {
  int status = 0;
  std::string body;
  std::map<std::string, std::string> headers;  // names in lower case

  // The body parsed as JSON; throws when it is not JSON.
  nlohmann::json Json() const { return nlohmann::json::parse(body); }
  // The header's value, or "" when absent.
  std::string Header(const std::string& lower_case_name) const;
};

class HttpClient {
 public:
  explicit HttpClient(uint16_t port);

  HttpResponse Get(std::string_view target, const std::map<std::string, std::string>& headers = {});
  HttpResponse Post(std::string_view target, std::string body,
                    const std::map<std::string, std::string>& headers = {});
  // Throws std::runtime_error when the exchange fails or takes longer than 30 s.
  HttpResponse Send(boost::beast::http::verb method, std::string_view target, std::string body,
                    const std::map<std::string, std::string>& headers);

  // Sends raw bytes and reads one response; for requests a well-behaved client cannot build.
  HttpResponse SendRaw(std::string_view bytes);

 private:
  void EnsureConnected();

  uint16_t port_;
  boost::asio::io_context io_context_;
  std::optional<boost::beast::tcp_stream> stream_;
};

}  // namespace lyravine::testing
