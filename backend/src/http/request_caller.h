// Who makes a request: every route family that acts for a client resolves its caller here,
// from the request's Authorization header.
#pragma once

#include <string_view>

#include "auth/caller.h"
#include "core/status.h"
#include "http/api.h"

namespace lyravine::http {

// The caller `resolve` makes of the request's Authorization header: Caller::Nobody() without
// one, the token's user for a valid token, and the resolver's error for a bad or expired one.
Result<auth::Caller> ResolveCaller(const auth::CallerResolver& resolve, const ApiRequest& request);

// ResolveCaller for routes that serve only signed-in users: a request without credentials is
// unauthenticated with `refusal` as its message.
Result<auth::Caller> ResolveSignedInCaller(const auth::CallerResolver& resolve,
                                           const ApiRequest& request, std::string_view refusal);

}  // namespace lyravine::http
