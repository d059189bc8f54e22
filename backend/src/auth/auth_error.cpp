/*
 * Builds each account error as a Status with a general code and a message "auth/<reason>: <text>",
 * and SplitAuthError parses such a message back into wire code and text. For example,
 * WeakPassword() carries "auth/weak-password: the password needs at least 6 characters", which
 * splits into "auth/weak-password" and the sentence after the separator. The reason is needed on
 * the wire because several errors share one Status code: requires-recent-login and user-disabled
 * are both kPermissionDenied, and invalid-credential, user-token-expired and invalid-id-token are
 * all kUnauthenticated.
 */
#include "auth/auth_error.h"

namespace lyravine::auth {
namespace {

constexpr std::string_view kPrefix = "auth/";
constexpr std::string_view kSeparator = ": ";

Status Make(Code code, std::string_view reason, std::string_view message) {
  return {code, std::string(kPrefix) + std::string(reason) + std::string(kSeparator) +
                    std::string(message)};
}

}  // namespace

Status EmailAlreadyInUse() {
  return Make(Code::kAlreadyExists, "email-already-in-use",
              "the e-mail address is already used by another account");
}
Status InvalidEmail(std::string_view detail) {
  return Make(Code::kInvalidArgument, "invalid-email", detail);
}
Status WeakPassword() {
  return Make(Code::kInvalidArgument, "weak-password", "the password needs at least 6 characters");
}
Status InvalidCredential() {
  return Make(Code::kUnauthenticated, "invalid-credential", "wrong e-mail address or password");
}
Status TooManyRequests(std::string_view detail) {
  return Make(Code::kResourceExhausted, "too-many-requests", detail);
}
Status RequiresRecentLogin() {
  return Make(Code::kPermissionDenied, "requires-recent-login",
              "this operation needs a sign-in from the last 5 minutes");
}
Status UserTokenExpired(std::string_view detail) {
  return Make(Code::kUnauthenticated, "user-token-expired", detail);
}
Status UserDisabled() {
  return Make(Code::kPermissionDenied, "user-disabled", "the account is disabled");
}
Status InvalidIdToken(std::string_view detail) {
  return Make(Code::kUnauthenticated, "invalid-id-token", detail);
}
Status InvalidActionCode() {
  return Make(Code::kInvalidArgument, "invalid-action-code",
              "the verification code is unknown, used or expired");
}

std::optional<AuthWireError> SplitAuthError(const Status& status) {
  const std::string& message = status.message();
  if (status.ok() || !message.starts_with(kPrefix)) return std::nullopt;
  // Splits at the first ": ", so the text after it may itself contain ": ".
  const std::size_t separator = message.find(kSeparator);
  // A Status with the prefix but no separator was not made here and yields nullopt.
  if (separator == std::string::npos) return std::nullopt;
  return AuthWireError{message.substr(0, separator), message.substr(separator + kSeparator.size())};
}

}  // namespace lyravine::auth
