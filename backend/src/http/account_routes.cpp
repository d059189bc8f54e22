/*
 * Maps POST /auth/v1/<operation> requests onto AccountService calls. Handle finds the operation in
 * a fixed table, reads its string members from the JSON body and resolves the signed-in caller
 * when the operation needs one. It then posts the call to one of two WorkQueues keyed by client
 * address, and the job answers through the Responder. Failures before posting, and refusals by a
 * full queue, answer at once through AuthErrorResponse.
 */
#include "http/account_routes.h"

#include <array>
#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

#include "auth/auth_error.h"
#include "core/limits.h"
#include "core/value_codec.h"
#include "http/json_reader.h"
#include "http/log.h"
#include "http/request_caller.h"
#include "services/client_address.h"

namespace lyravine::http {
namespace {

using boost::beast::http::verb;
using nlohmann::json;

// Example: the path /auth/v1/signIn leaves the operation name signIn, which must match a table
// entry exactly.
constexpr std::string_view kPrefix = "/auth/v1/";

// The request's string members, read before the work is handed to a worker thread.
struct Arguments {
  auth::Caller caller;
  std::string client_address;
  std::string first;  // email, refreshToken, password or code, per operation
  std::string second;
};

json UserJson(const auth::Account& account) {
  return {
      {"uid", account.uid}, {"email", account.email}, {"emailVerified", account.email_verified}};
}

ApiResponse Answer(const json& body) { return ApiResponse{.body = body.dump()}; }

// A session answer carries both tokens, their lifetime and the account; a failed Result answers
// with its auth error instead.
ApiResponse SessionAnswer(const Result<auth::Session>& session) {
  if (!session.ok()) return AuthErrorResponse(session.status());
  return Answer({{"idToken", session->id_token},
                 {"refreshToken", session->refresh_token},
                 {"expiresIn", session->expires_in},
                 {"user", UserJson(session->account)}});
}

ApiResponse AccountAnswer(const Result<auth::Account>& account) {
  if (!account.ok()) return AuthErrorResponse(account.status());
  return Answer({{"user", UserJson(*account)}});
}

ApiResponse EmptyAnswer(const Status& status) {
  return status.ok() ? Answer(json::object()) : AuthErrorResponse(status);
}

struct Operation {
  std::string_view name;
  bool needs_caller;
  bool hashes;             // runs on the hashing pool
  std::string_view first;  // the members the body must have, "" for none
  std::string_view second;
  // Reads only the Arguments, calls one AccountService method and turns its result into a
  // response.
  ApiResponse (*run)(auth::AccountService&, const Arguments&);
};

const Operation* FindOperation(std::string_view name) {
  using S = auth::AccountService;
  using A = const Arguments&;
  // The table is built once, on first use, and searched linearly. hashes is true for signUp,
  // signIn, changePassword and reauthenticate.
  static const std::array<Operation, 11> kOperations = {{
      {"signUp", false, true, "email", "password",
       [](S& s, A a) { return SessionAnswer(s.SignUp(a.first, a.second, a.client_address)); }},
      {"signIn", false, true, "email", "password",
       [](S& s, A a) { return SessionAnswer(s.SignIn(a.first, a.second, a.client_address)); }},
      {"refresh", false, false, "refreshToken", "",
       [](S& s, A a) { return SessionAnswer(s.Refresh(a.first)); }},
      {"signOut", false, false, "refreshToken", "",
       [](S& s, A a) { return EmptyAnswer(s.SignOut(a.first)); }},
      {"verifyEmail", false, false, "code", "",
       [](S& s, A a) { return AccountAnswer(s.VerifyEmail(a.first)); }},
      {"getAccount", true, false, "", "",
       [](S& s, A a) { return AccountAnswer(s.GetAccount(a.caller)); }},
      {"deleteAccount", true, false, "", "",
       [](S& s, A a) { return EmptyAnswer(s.DeleteAccount(a.caller)); }},
      {"changeEmail", true, false, "email", "",
       [](S& s, A a) { return SessionAnswer(s.ChangeEmail(a.caller, a.first)); }},
      {"changePassword", true, true, "password", "",
       [](S& s, A a) { return SessionAnswer(s.ChangePassword(a.caller, a.first)); }},
      {"reauthenticate", true, true, "password", "",
       [](S& s, A a) {
         return SessionAnswer(s.Reauthenticate(a.caller, a.first, a.client_address));
       }},
      {"sendVerification", true, false, "", "",
       [](S& s, A a) { return EmptyAnswer(s.SendVerification(a.caller)); }},
  }};
  for (const Operation& operation : kOperations) {
    if (operation.name == name) return &operation;
  }
  return nullptr;
}

// Reads the operation's string members from the body into `arguments`.
Status ReadArguments(const Operation& operation, std::string_view text, Arguments& arguments) {
  // An empty body is read as {}, so operations without members accept a POST with no body.
  LV_ASSIGN_OR_RETURN(json body, ParseJson(text.empty() ? "{}" : text));
  LV_RETURN_IF_ERROR(CheckObject(body, "body", {operation.first, operation.second}));
  for (auto [key, out] : {std::pair{operation.first, &arguments.first},
                          std::pair{operation.second, &arguments.second}}) {
    // Example: refresh has first refreshToken and second "", so only arguments.first is filled.
    if (key.empty()) continue;
    const json* member = Find(body, key);
    if (member == nullptr) return ErrorAt("body", "missing \"" + std::string(key) + "\"");
    // A member that is present but not a string fails here, with an error placed at that member.
    LV_ASSIGN_OR_RETURN(*out, ReadString(*member, Member("body", key)));
  }
  return Status::Ok();
}

}  // namespace

ApiResponse AuthErrorResponse(const Status& status) {
  const std::optional<auth::AuthWireError> wire = auth::SplitAuthError(status);
  // Statuses that do not split into an auth wire error fall back to the generic code and message
  // body.
  if (!wire) return ErrorResponse(status);
  // The HTTP status comes from the status code either way; only the body's code and message
  // differ.
  return ApiResponse{.status = static_cast<unsigned>(HttpStatusOf(status.code())),
                     .body = json{{"code", wire->code}, {"message", wire->message}}.dump()};
}

AccountRoutes::AccountRoutes(auth::AccountService& service, auth::CallerResolver resolve_caller,
                             std::vector<std::string> trusted_proxies)
    : service_(service),
      resolve_caller_(std::move(resolve_caller)),
      trusted_proxies_(std::move(trusted_proxies)),
      hashing_({limits::kPasswordHashThreads, limits::kAccountBackgroundThreads,
                limits::kMaxWaitingAccountJobs, limits::kMaxWaitingAccountJobsPerAddress,
                limits::kMaxRunningAccountJobsPerAddress},
               LogEvent),
      sessions_({limits::kAccountSessionThreads, limits::kAccountBackgroundThreads,
                 limits::kMaxWaitingAccountJobs, limits::kMaxWaitingAccountJobsPerAddress,
                 limits::kMaxRunningAccountJobsPerAddress},
                LogEvent) {}

bool AccountRoutes::Handle(const ApiRequest& request, Responder& respond) {
  if (!request.path.starts_with(kPrefix)) return false;
  const Operation* operation = FindOperation(request.path.substr(kPrefix.size()));
  // Unknown names return false, so later route families may still claim the path.
  if (operation == nullptr) return false;
  // Checked after the lookup, so a GET to a known operation gets 405 rather than 404.
  if (request.method != verb::post) {
    respond(MethodNotAllowed(request.path, "POST"));
    return true;
  }
  Arguments arguments;
  Status status = ReadArguments(*operation, request.body, arguments);
  // The body is checked before the caller, so a malformed body is reported even without a valid
  // token.
  if (status.ok() && operation->needs_caller) {
    Result<auth::Caller> caller = ResolveSignedInCaller(
        resolve_caller_, request, "this operation needs \"Authorization: Bearer <ID token>\"");
    if (caller.ok()) {
      arguments.caller = std::move(caller).value();
    } else {
      status = caller.status();
    }
  }
  if (!status.ok()) {
    respond(AuthErrorResponse(status));
    return true;
  }
  // Computed only for requests that passed validation; it keys the queue, so that each client
  // address is served in turn.
  arguments.client_address =
      services::ClientAddress(request.remote_address, request.ForwardedFor(), trusted_proxies_);
  const std::string key = arguments.client_address;
  // Shared with the job, since a refused job is dropped and the refusal still answers.
  auto shared_respond = std::make_shared<Responder>(std::move(respond));
  Status posted =
      (operation->hashes ? hashing_ : sessions_)
          .Post(key, [this, operation, arguments = std::move(arguments), shared_respond] {
            (*shared_respond)(operation->run(service_, arguments));
          });
  if (!posted.ok()) (*shared_respond)(AuthErrorResponse(auth::TooManyRequests(posted.message())));
  return true;
}

}  // namespace lyravine::http
