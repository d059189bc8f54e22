// Who makes a request: a signed-in user, nobody, or the service itself (functions, triggers,
// the command line). Every route that reads or writes on a client's behalf resolves one.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/status.h"
#include "core/value.h"

namespace lyravine::auth {

struct Caller {
  std::optional<std::string> uid;  // empty for a request without credentials
  std::string email;
  bool email_verified = false;
  Timestamp auth_time;   // the sign-in behind the token (recent-login checks)
  Timestamp expires_at;  // when the token stops being valid; long-lived sessions end there
  bool service = false;  // service rights: bypasses the access rules

  static Caller Nobody() { return {}; }
  static Caller Service() {
    Caller caller;
    caller.service = true;
    return caller;
  }
  bool signed_in() const { return uid.has_value(); }
};

// Turns an Authorization header ("Bearer <ID token>", or "" when absent) into a Caller:
// Nobody for "", the token's user for a valid token, and an error (code unauthenticated with an
// "auth/..." message prefix, e.g. auth/user-token-expired) for a bad or expired one.
using CallerResolver = std::function<Result<Caller>(std::string_view authorization)>;

}  // namespace lyravine::auth
