/*
 * Answers GET /v1/time with the clock's reading in milliseconds. Other paths return false so the
 * next route may take them; other methods on this path get 405, naming GET as allowed.
 */
#include "parties/service_clock_route.h"

#include <string>

namespace lyravine::parties {
namespace {

constexpr int64_t kMicrosPerMilli = 1000;

}  // namespace

bool ServiceClockRoute::Handle(const http::ApiRequest& request, http::Responder& respond) {
  if (request.path != "/v1/time") return false;
  if (request.method != boost::beast::http::verb::get) {
    respond(http::MethodNotAllowed(request.path, "GET"));
    return true;
  }
  // Integer division drops the sub-millisecond part: 1,700,000,000,123,999 µs gives
  // 1,700,000,000,123 ms.
  const int64_t now_ms = clock_.Now().micros / kMicrosPerMilli;
  respond(http::ApiResponse{.body = "{\"now\":" + std::to_string(now_ms) + "}",
                            .headers = {{"Cache-Control", "no-store"}}});
  return true;
}

}  // namespace lyravine::parties
