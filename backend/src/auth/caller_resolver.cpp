/*
 * Turns an Authorization header into a Caller in three steps: TokenSigner::Verify checks the
 * signature and expiry, the account document the token names is read, and the stored account's
 * fields are copied into the Caller. MakeCallerResolver binds the signer, database and clock by
 * reference into the CallerResolver callable.
 */
#include "auth/caller_resolver.h"

#include "auth/account_records.h"
#include "auth/auth_error.h"
#include "core/clock.h"

namespace lyravine::auth {
namespace {

constexpr std::string_view kBearer = "Bearer ";

Result<Caller> Resolve(std::string_view authorization, const TokenSigner& signer,
                       docs::Database& database, Clock& clock) {
  // An absent header is not an error: the request proceeds as Nobody, and the access rules decide
  // what it may do.
  if (authorization.empty()) return Caller::Nobody();
  if (!authorization.starts_with(kBearer)) {
    return InvalidIdToken("the Authorization header must be \"Bearer <ID token>\"");
  }
  // Verify judges expiry by the injected clock; any error it returns is passed on unchanged.
  LV_ASSIGN_OR_RETURN(IdTokenClaims claims,
                      signer.Verify(authorization.substr(kBearer.size()), clock.Now()));
  if (!ValidateId(claims.uid).ok()) return InvalidIdToken("the token names no account");
  LV_ASSIGN_OR_RETURN(docs::DocumentRead read, database.Get(AccountPath(claims.uid)));
  LV_ASSIGN_OR_RETURN(Account account, ActiveAccount(read.document));
  Caller caller;
  // Uid, e-mail and verification flag come from the stored account, not from the token's claims.
  caller.uid = account.uid;
  caller.email = account.email;
  caller.email_verified = account.email_verified;
  // Claims hold whole seconds and Timestamp counts microseconds, e.g. a claim of 100 becomes
  // 100'000'000.
  caller.auth_time = Timestamp{claims.auth_time * kMicrosPerSecond};
  caller.expires_at = Timestamp{claims.expires_at * kMicrosPerSecond};
  return caller;
}

}  // namespace

CallerResolver MakeCallerResolver(const TokenSigner& signer, docs::Database& database,
                                  Clock& clock) {
  // The lambda captures by reference, so it is only usable while the signer, the database and the
  // clock live.
  return [&signer, &database, &clock](std::string_view authorization) {
    return Resolve(authorization, signer, database, clock);
  };
}

}  // namespace lyravine::auth
