// Callable functions: POST /functions/{region}/{name} with {"data": …}, answered with
// {"result": …} or {"error": {"status", "message"}} and the HTTP status of the error.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "auth/caller.h"
#include "functions/callable_registry.h"
#include "http/api.h"

namespace lyravine::http {

// The one region the service's functions live in.
inline constexpr std::string_view kFunctionsRegion = "europe-west3";

class FunctionRoutes final : public Routes {
 public:
  // `runner` must outlive the routes. `return_origins` are the app origins a call may be sent
  // back to (the first when the request names none); `public_url` is the service's own base
  // address, or empty to take it from the request's Host.
  FunctionRoutes(functions::CallableRunner& runner, auth::CallerResolver resolve_caller,
                 std::vector<std::string> return_origins, std::string public_url)
      : runner_(runner),
        resolve_caller_(std::move(resolve_caller)),
        return_origins_(std::move(return_origins)),
        public_url_(std::move(public_url)) {}

  // Adds an origin calls may return to (the server's own when it serves the client's files).
  // Only before the server starts.
  void AllowReturnOrigin(std::string origin) { return_origins_.push_back(std::move(origin)); }

  bool Handle(const ApiRequest& request, Responder& respond) override;

 private:
  functions::CallContext CallContextOf(const ApiRequest& request) const;

  functions::CallableRunner& runner_;
  auth::CallerResolver resolve_caller_;
  std::vector<std::string> return_origins_;
  std::string public_url_;
};

// The callable answer for a failed Status: {"error": {"status": "NOT_FOUND", "message": …}}.
ApiResponse CallableError(const Status& status);

}  // namespace lyravine::http
