/*
 * Serves two small GET endpoints for the API dispatcher. Handle claims only the /ip and /avatar
 * paths, answers any other method on them with a method-not-allowed response, and returns false
 * for every other path so that other Routes can try it. The IP echo works out the caller's address
 * from the peer address and X-Forwarded-For, checked against the trusted proxy list. The avatar
 * reads all its options from query parameters and renders them as SVG text.
 */
#include "http/service_routes.h"

#include <algorithm>

#include "core/value_codec.h"
#include "http/target.h"
#include "services/avatar.h"
#include "services/client_address.h"

namespace lyravine::http {
namespace {

using boost::beast::http::verb;

// The decoded value of the first `name` parameter of the target's query string ('+' is a
// space); "" when absent or badly escaped, since every parameter here has a default.
std::string QueryValue(std::string_view target, std::string_view name) {
  Result<std::optional<std::string>> value = QueryParameter(target, name);
  return value.ok() && value->has_value() ? **value : "";
}

}  // namespace

bool ServiceRoutes::Handle(const ApiRequest& request, Responder& respond) {
  const std::string_view path = request.path;
  const bool ip = path == "/ip";
  const bool avatar = path == "/avatar" || path == "/avatar/";
  // False hands the request on to the next Routes; true means this object has already sent a
  // response.
  if (!ip && !avatar) return false;
  if (request.method != verb::get) {
    respond(MethodNotAllowed(path, "GET"));
    return true;
  }
  if (ip) {
    respond(EchoAddress(request));
    return true;
  }
  const std::string_view target = request.target;
  const services::AvatarOptions options = services::MakeAvatarOptions(
      QueryValue(target, "name"), QueryValue(target, "background"), QueryValue(target, "color"),
      QueryValue(target, "rounded"), QueryValue(target, "size"));
  // max-age is in seconds, so 86400 lets any cache keep the image for one day.
  respond(ApiResponse{.body = services::RenderAvatarSvg(options),
                      .content_type = "image/svg+xml; charset=utf-8",
                      .headers = {{"Cache-Control", "public, max-age=86400"}}});
  return true;
}

ApiResponse ServiceRoutes::EchoAddress(const ApiRequest& request) const {
  const std::string address =
      services::ClientAddress(request.remote_address, request.ForwardedFor(), trusted_proxies_);
  if (QueryValue(request.target, "format") == "json") {
    std::string body = "{\"ip\":";
    AppendJsonString(body, address);
    body += '}';
    return ApiResponse{.body = std::move(body)};
  }
  return ApiResponse{.body = address, .content_type = "text/plain; charset=utf-8"};
}

}  // namespace lyravine::http
