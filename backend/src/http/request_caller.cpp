/*
 * Turns a request's Authorization header into a caller through the supplied resolver. One variant
 * also refuses callers who are not signed in.
 */
#include "http/request_caller.h"

#include <string>

namespace lyravine::http {

Result<auth::Caller> ResolveCaller(const auth::CallerResolver& resolve, const ApiRequest& request) {
  return resolve(request.Header(boost::beast::http::field::authorization));
}

Result<auth::Caller> ResolveSignedInCaller(const auth::CallerResolver& resolve,
                                           const ApiRequest& request, std::string_view refusal) {
  Result<auth::Caller> caller = ResolveCaller(resolve, request);
  // Only a successful resolution to an anonymous caller is turned into unauthenticated. Resolver
  // errors, such as a bad token, pass through unchanged.
  if (caller.ok() && !caller->signed_in()) {
    return Status(Code::kUnauthenticated, std::string(refusal));
  }
  return caller;
}

}  // namespace lyravine::http
