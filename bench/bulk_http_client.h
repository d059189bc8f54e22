// An HTTP/1.1 client for bulk transfers: it reads through a large buffer, so that the client
// does not limit the throughput a benchmark measures. One connection per exchange.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "http_client.h"

namespace lyravine::bench {

class BulkHttpClient {
 public:
  explicit BulkHttpClient(uint16_t port) : port_(port) {}

  testing::HttpResponse Get(std::string_view target);
  // Sends `body` with `headers` (a Content-Type among them, else application/octet-stream).
  testing::HttpResponse Post(std::string_view target, std::string body,
                             const std::map<std::string, std::string>& headers);

 private:
  // Throws std::runtime_error when the exchange fails or takes longer than 60 s.
  testing::HttpResponse Send(boost::beast::http::verb method, std::string_view target,
                             std::string body, const std::map<std::string, std::string>& headers);

  uint16_t port_;
};

}  // namespace lyravine::bench
