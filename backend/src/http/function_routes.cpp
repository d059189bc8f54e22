/*
 * Turns a POST to /functions/{region}/{name} into a call on the callable runner, and the runner's
 * outcome into the callable JSON answer. Handle checks the method, decodes region and name,
 * resolves the caller, parses the body and builds the call context from the request's Origin and
 * Host. It then hands all of it to the runner, whose callback answers through the responder. A bad
 * address, caller or body is answered with CallableError; a wrong method gets MethodNotAllowed.
 */
#include "http/function_routes.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>

#include "core/value_codec.h"
#include "http/request_caller.h"
#include "http/target.h"

namespace lyravine::http {
namespace {

constexpr std::string_view kPrefix = "/functions/";

// The result is written by AppendValue straight into the body text, so its encoding is the value
// codec's rather than nlohmann::json's.
ApiResponse CallableResult(const Value& result) {
  std::string body = "{\"result\":";
  AppendValue(body, result);
  body += '}';
  return ApiResponse{.body = std::move(body)};
}

// A body without "data", such as {}, calls the function with an empty Value; a body that is not an
// object, such as [], is refused as an invalid argument.
Result<Value> ParseCallBody(std::string_view body) {
  LV_ASSIGN_OR_RETURN(nlohmann::json json, ParseJson(body));
  if (!json.is_object()) return InvalidArgument("the body must be an object {\"data\": ...}");
  auto data = json.find("data");
  if (data == json.end()) return Value();
  return DecodeValue(*data);
}

}  // namespace

ApiResponse CallableError(const Status& status) {
  std::string body = "{\"error\":{\"status\":\"";
  body += CallableStatusName(status.code());
  body += "\",\"message\":";
  AppendJsonString(body, status.message());
  body += "}}";
  return ApiResponse{.status = static_cast<unsigned>(HttpStatusOf(status.code())),
                     .body = std::move(body)};
}

functions::CallContext FunctionRoutes::CallContextOf(const ApiRequest& request) const {
  functions::CallContext call;
  // The session has refused requests of origins it does not allow; this list is narrower still:
  // only the app's own origins are places to send a browser back to.
  const std::string_view origin = request.Header(boost::beast::http::field::origin);
  // The return origin is the request's Origin if it is listed, else the first listed origin, else
  // it stays empty and falls back to service_url below.
  if (!origin.empty() &&
      std::find(return_origins_.begin(), return_origins_.end(), origin) != return_origins_.end()) {
    call.return_origin = std::string(origin);
  } else if (!return_origins_.empty()) {
    call.return_origin = return_origins_.front();
  }
  if (!public_url_.empty()) {
    call.service_url = public_url_;
  } else {
    const std::string_view host = request.Header(boost::beast::http::field::host);
    call.service_url = "http://" + std::string(host.empty() ? "127.0.0.1" : host);
  }
  if (call.return_origin.empty()) call.return_origin = call.service_url;
  return call;
}

bool FunctionRoutes::Handle(const ApiRequest& request, Responder& respond) {
  if (!request.path.starts_with(kPrefix)) return false;
  const std::string_view rest = request.path.substr(kPrefix.size());
  const std::size_t slash = rest.find('/');
  // The method is checked before the name, so any non-POST under the prefix gets 405 even for a
  // function that does not exist.
  if (request.method != boost::beast::http::verb::post) {
    respond(MethodNotAllowed(request.path, "POST"));
    return true;
  }
  // The region is the text before the first slash and the name everything after it, so
  // "/functions/europe-west3/a/b" names "a/b". With no slash the name is empty, and a failed
  // decode, an empty name or another region all answer not found.
  Result<std::string> region = PercentDecode(rest.substr(0, slash));
  Result<std::string> name =
      PercentDecode(slash == std::string_view::npos ? "" : rest.substr(slash + 1));
  if (!region.ok() || !name.ok() || *region != kFunctionsRegion || name->empty()) {
    respond(CallableError(NotFound("no function at " + std::string(request.path))));
    return true;
  }
  Result<auth::Caller> caller = ResolveCaller(resolve_caller_, request);
  if (!caller.ok()) {
    respond(CallableError(caller.status()));
    return true;
  }
  Result<Value> data = ParseCallBody(request.body);
  if (!data.ok()) {
    respond(CallableError(data.status()));
    return true;
  }
  // Handle returns true at once; the answer is sent only when the runner invokes this callback,
  // which owns the moved responder.
  runner_.Call(*name, std::move(caller).value(), std::move(data).value(), CallContextOf(request),
               [respond = std::move(respond)](Result<Value> result) {
                 respond(result.ok() ? CallableResult(*result) : CallableError(result.status()));
               });
  return true;
}

}  // namespace lyravine::http
