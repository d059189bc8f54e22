// Callable functions: POST /functions/{region}/{name} with {"data": …}, answered with
// {"result": …} or {"error": {"status", "message"}} and the HTTP status of the error.
#pragma once

#include <utility>

#include "auth/caller.h"
#include "functions/callable_registry.h"
#include "http/api.h"

namespace lyravine::http {

// The one region the service's functions live in.
inline constexpr std::string_view kFunctionsRegion = "europe-west3";

class FunctionRoutes final : public Routes {
 public:
  // `runner` must outlive the routes.
  FunctionRoutes(functions::CallableRunner& runner, auth::CallerResolver resolve_caller)
      : runner_(runner), resolve_caller_(std::move(resolve_caller)) {}

  bool Handle(const ApiRequest& request, Responder& respond) override;

 private:
  functions::CallableRunner& runner_;
  auth::CallerResolver resolve_caller_;
};

// The callable answer for a failed Status: {"error": {"status": "NOT_FOUND", "message": …}}.
ApiResponse CallableError(const Status& status);

}  // namespace lyravine::http
