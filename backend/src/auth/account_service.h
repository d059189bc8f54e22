// E-mail and password accounts: sign-up, sign-in, sessions (ID and refresh tokens), changes
// that need a recent sign-in, e-mail verification, and the operator's commands. Every method
// blocks (password hashing, commits): call it off the io threads. Thread-safe.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "auth/account_records.h"
#include "auth/caller.h"
#include "auth/outbox.h"
#include "auth/password_hasher.h"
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

  // Creates the account and signs it in. auth/invalid-email, auth/weak-password,
  // auth/email-already-in-use.
  Result<Session> SignUp(std::string_view email, std::string_view password);
  // auth/invalid-credential for an unknown e-mail and a wrong password alike,
  // auth/too-many-requests during a lockout, auth/user-disabled.
  Result<Session> SignIn(std::string_view email, std::string_view password);
  // Trades a refresh token for a new session; the old token stops working.
  // auth/user-token-expired for an unknown, used or revoked token or a deleted account.
  Result<Session> Refresh(std::string_view refresh_token);
  // Revokes the refresh token; unknown tokens are not an error.
  Status SignOut(std::string_view refresh_token);

  // The methods below take the Caller resolved from a valid ID token.
  Result<Account> GetAccount(const Caller& caller);
  // Signs in again with the password; a fresh auth_time for the checks below.
  Result<Session> Reauthenticate(const Caller& caller, std::string_view password);
  // These three need a sign-in under 5 minutes old (auth/requires-recent-login).
  Status DeleteAccount(const Caller& caller);
  Result<Session> ChangeEmail(const Caller& caller, std::string_view new_email);
  // Also revokes every refresh token issued before.
  Result<Session> ChangePassword(const Caller& caller, std::string_view new_password);
  // Mails a verification code to the account's e-mail address (through the outbox).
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
  Result<Account> Authenticate(std::string_view email, std::string_view password);
  Result<std::vector<docs::Write>> NewAccountWrites(std::string_view email,
                                                    std::string_view password, Account& account);
  // Adds the refresh token's write to `writes`, commits them, and returns the session.
  Result<Session> CommitSession(std::vector<docs::Write> writes, const Account& account,
                                Timestamp auth_time);

  docs::Database& database_;
  Clock& clock_;
  const TokenSigner& signer_;
  const PasswordHasher& hasher_;
  Outbox& outbox_;
  SignInLimiter limiter_;
};

}  // namespace lyravine::auth
