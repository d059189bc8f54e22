#include "http/image_routes.h"

#include "http/function_routes.h"

namespace lyravine::http {

bool ImageRoutes::Handle(const ApiRequest& request, Responder& respond) {
  if (request.path != kAnnotatePath) return false;
  if (request.method != boost::beast::http::verb::post) {
    ApiResponse refusal =
        CallableError(InvalidArgument(std::string(kAnnotatePath) + " accepts only POST"));
    refusal.status = 405;
    respond(std::move(refusal));
    return true;
  }
  Result<auth::Caller> caller =
      resolve_caller_(request.Header(boost::beast::http::field::authorization));
  if (!caller.ok()) {
    respond(CallableError(caller.status()));
    return true;
  }
  if (!caller->signed_in()) {
    respond(CallableError(
        Status(Code::kUnauthenticated, "the image check needs a signed-in user's ID token")));
    return true;
  }
  Result<std::string> answer = annotator_.Annotate(request.body);
  respond(answer.ok() ? ApiResponse{.body = std::move(answer).value()}
                      : CallableError(answer.status()));
  return true;
}

}  // namespace lyravine::http
