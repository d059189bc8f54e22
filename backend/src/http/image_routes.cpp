/*
 * Answers only POST /v1/images:annotate: any other path returns false and is left unclaimed, other
 * methods get 405, and a caller who is not signed in is refused before the annotator ever sees the
 * body.
 */
#include "http/image_routes.h"

#include "http/function_routes.h"
#include "http/request_caller.h"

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
  Result<auth::Caller> caller = ResolveSignedInCaller(
      resolve_caller_, request, "the image check needs a signed-in user's ID token");
  if (!caller.ok()) {
    respond(CallableError(caller.status()));
    return true;
  }
  // The raw request body goes to the annotator unchanged, and its text becomes the whole response
  // body on success.
  Result<std::string> answer = annotator_.Annotate(request.body);
  respond(answer.ok() ? ApiResponse{.body = std::move(answer).value()}
                      : CallableError(answer.status()));
  return true;
}

}  // namespace lyravine::http
