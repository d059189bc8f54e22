// E-mail and password accounts: sign-up, sign-in, sessions (ID and refresh tokens), changes
// that need a recent sign-in, e-mail verification, and the operator's commands. Every method
// blocks (password hashing, commits): call it off the io threads. Thread-safe.
//
// Every change of an account record commits on the version read, so concurrent changes never
// overwrite one another; a change that meets a concurrent one starts over, and answers aborted
// when that keeps happening.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "auth/account_records.h"
#include "auth/caller.h"
#include "auth/outbox.h"
#include "auth/password_hasher.h"
#include "auth/rate_limiter.h"
#include "auth/sign_in_limiter.h"
#include "auth/token_signer.h"
#include "core/clock.h"
#include "docs/database.h"

namespace lyravine::auth {

// What a sign-in hands the client.
struct Session {
  std::string id_token;
  std::string refresh_token;
  int64_t expires_in = 0;  // seconds the ID token stays valid
  Account account;
};

class AccountService {
 public:
  // Every argument must outlive the service.
  AccountService(docs::Database& database, Clock& clock, const TokenSigner& signer,
                 const PasswordHasher& hasher, Outbox& outbox);

  // `client_address` below is the address of the client behind the request; the throttles
  // count per address.

  // Creates the account and signs it in. auth/invalid-email, auth/weak-password,
  // auth/email-already-in-use, auth/too-many-requests past the sign-ups allowed per address.
  Result<Session> SignUp(std::string_view email, std::string_view password,
                         std::string_view client_address);
  // auth/invalid-credential for an unknown e-mail and a wrong password alike,
  // auth/too-many-requests while the sign-in throttle makes this address wait,
  // auth/user-disabled.
  Result<Session> SignIn(std::string_view email, std::string_view password,
                         std::string_view client_address);
  // Trades a refresh token for a new session; the old token stops working.
  // auth/user-token-expired for an unknown, used or revoked token or a deleted account. A token
  // that was already rotated also ends its sign-in: every token rotated from it stops working
  // (but not the last rotated one presented again within a short grace, which two instances of
  // one app racing to refresh do).
  Result<Session> Refresh(std::string_view refresh_token);
  // Ends the sign-in the refresh token belongs to; unknown tokens are not an error.
  Status SignOut(std::string_view refresh_token);

  // The methods below take the Caller resolved from a valid ID token.
  Result<Account> GetAccount(const Caller& caller);
  // Signs in again with the password (throttled as sign-ins are); a fresh auth_time for the
  // checks below.
  Result<Session> Reauthenticate(const Caller& caller, std::string_view password,
                                 std::string_view client_address);
  // These three need a sign-in under 5 minutes old (auth/requires-recent-login).
  Status DeleteAccount(const Caller& caller);
  Result<Session> ChangeEmail(const Caller& caller, std::string_view new_email);
  // Also revokes every refresh token issued before.
  Result<Session> ChangePassword(const Caller& caller, std::string_view new_password);
  // Mails a verification code to the account's e-mail address (through the outbox);
  // auth/too-many-requests past the mails allowed per account and hour.
  Status SendVerification(const Caller& caller);
  // Marks the e-mail verified; auth/invalid-action-code for an unknown, used or stale code.
  Result<Account> VerifyEmail(std::string_view code);

  // Operator commands, with service rights.
  Result<std::vector<Account>> ListAccounts();
  Result<Account> CreateAccount(std::string_view email, std::string_view password);
  // Accepts a uid or an e-mail address; not-found when neither names an account.
  Result<Account> FindAccount(std::string_view uid_or_email);
  Status SetDisabled(std::string_view uid, bool disabled);
  Status RemoveAccount(std::string_view uid);

 private:
  Result<Account> ReadAccount(std::string_view uid);
  Result<Account> ReadSignedIn(const Caller& caller);
  Status CheckRecentLogin(const Caller& caller);
  Result<Account> Authenticate(std::string_view email, std::string_view password,
                               std::string_view client_address);
  // The e-mail in lower case when both are acceptable for a new account.
  static Result<std::string> ValidateNewAccount(std::string_view email, std::string_view password);
  Result<std::vector<docs::Write>> NewAccountWrites(const std::string& email,
                                                    std::string_view password, Account& account);
  // Starts a sign-in: adds the write of a new refresh token family to `writes`, commits them,
  // and returns the session.
  Result<Session> CommitSession(std::vector<docs::Write> writes, const Account& account,
                                Timestamp auth_time);
  // Refuses a token of `family` that is not its current one, ending the family unless the
  // token is the one rotated last, within the grace.
  Status RefuseReuse(const RefreshFamily& family, const std::string& secret_hash);
  // The session of `account` with a new ID token and `refresh_token`.
  Session SignedSession(const Account& account, Timestamp auth_time, std::string refresh_token);

  docs::Database& database_;
  Clock& clock_;
  const TokenSigner& signer_;
  const PasswordHasher& hasher_;
  Outbox& outbox_;
  SignInLimiter sign_ins_;
  RateLimiter sign_ups_;            // by client address
  RateLimiter verification_mails_;  // by account
};

}  // namespace lyravine::auth
