/*
 * Implements the transport-free request helpers and the top-level dispatch: header reads view the
 * request's own header storage, error answers are built from a Status, and Api::Handle tries
 * /healthz and then each route family in turn.
 */
#include "http/api.h"

#include "http/response_codec.h"

namespace lyravine::http {

namespace beast_http = boost::beast::http;

std::string_view ApiRequest::Header(beast_http::field name) const {
  const auto found = headers->find(name);
  if (found == headers->end()) return {};
  // The view points into *headers, so it stays valid only as long as the request's headers do.
  return {found->value().data(), found->value().size()};
}

std::string ApiRequest::ForwardedFor() const {
  std::string list;
  auto [first, last] = headers->equal_range("X-Forwarded-For");
  for (auto it = first; it != last; ++it) {
    // Example: lines "a" and "b, c" join to "a,b, c"; with no such header the result is "".
    if (!list.empty()) list += ',';
    list.append(it->value().data(), it->value().size());
  }
  return list;
}

ApiResponse ErrorResponse(const Status& status) {
  return ApiResponse{.status = static_cast<unsigned>(HttpStatusOf(status.code())),
                     .body = EncodeError(status)};
}

ApiResponse MethodNotAllowed(std::string_view path, std::string_view allowed) {
  ApiResponse response =
      ErrorResponse(InvalidArgument(std::string(path) + " accepts only " + std::string(allowed)));
  response.status = 405;
  return response;
}

void Api::Handle(const ApiRequest& request, Responder respond) {
  if (request.path == "/healthz") {
    respond(request.method == beast_http::verb::get ? ApiResponse{.body = R"({"status":"ok"})"}
                                                    : MethodNotAllowed(request.path, "GET"));
    return;
  }
  for (const auto& routes : routes_) {
    // respond is passed by reference, so the family that takes the request may move it out; the
    // first family to return true ends the search.
    if (routes->Handle(request, respond)) return;
  }
  // The path is cut to 200 characters, so a long target cannot swell the error message.
  respond(ErrorResponse(NotFound("no route for " + std::string(request.path.substr(0, 200)))));
}

}  // namespace lyravine::http
