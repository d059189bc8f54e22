// Account errors travel as ordinary Statuses whose message starts with "auth/<reason>: ", so
// that every layer keeps the closed set of codes while the account routes (and the other route
// families, through the CallerResolver) can still put the precise reason on the wire.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/status.h"

namespace lyravine::auth {

Status EmailAlreadyInUse();
Status InvalidEmail(std::string_view detail);
Status WeakPassword();
Status InvalidCredential();
Status TooManyRequests(std::string_view detail);
Status RequiresRecentLogin();
Status UserTokenExpired(std::string_view detail);
Status UserDisabled();
Status InvalidIdToken(std::string_view detail);
Status InvalidActionCode();

// The wire code and message of an account error: {"auth/weak-password", "Password ..."} for a
// Status made above; nullopt for any other Status.
struct AuthWireError {
  std::string code;
  std::string message;
};
std::optional<AuthWireError> SplitAuthError(const Status& status);

}  // namespace lyravine::auth
