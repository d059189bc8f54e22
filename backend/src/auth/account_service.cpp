/*
 * Implements sign-up, sign-in, token refresh, sign-out, e-mail verification and account changes on
 * top of the document store. Each operation reads what it needs, builds writes with the
 * account_records helpers and commits them in one batch. Changes of an existing account commit on
 * the version they read and run inside RetryOnConflict, which repeats the read and the commit
 * while the store reports an abort. Sign-up, sign-in, reauthentication, and e-mail and password
 * changes each add a new refresh family to their commit and return a session with a freshly signed
 * ID token. Throttles for sign-ins, for sign-ups per client address and for verification mails per
 * account are members of the service.
 */
#include "auth/account_service.h"

#include "auth/auth_error.h"
#include "auth/refresh_token.h"
#include "auth/token_codec.h"
#include "core/clock.h"
#include "core/limits.h"
#include "core/random.h"

namespace lyravine::auth {
namespace {

constexpr std::string_view kUnknownToken = "the refresh token is unknown or revoked";

Code CodeOf(const Status& status) { return status.code(); }
template <typename T>
Code CodeOf(const Result<T>& result) {
  return result.status().code();
}

// Runs `attempt` (a read of the account and a commit on its version) again while it meets a
// concurrent change of the account, a bounded number of times.
template <typename Attempt>
auto RetryOnConflict(const Attempt& attempt) -> decltype(attempt()) {
  // A non-aborted result, whether success or another error, returns at once. For example, with a
  // limit of 3, three aborts in a row return the generic aborted status below.
  for (int attempts = 1;; ++attempts) {
    auto result = attempt();
    if (CodeOf(result) != Code::kAborted) return result;
    if (attempts == limits::kMaxAccountChangeAttempts) {
      return Status(Code::kAborted, "the account kept changing during this operation; try again");
    }
  }
}

}  // namespace

AccountService::AccountService(docs::Database& database, Clock& clock, const TokenSigner& signer,
                               const PasswordHasher& hasher, Outbox& outbox)
    : database_(database),
      clock_(clock),
      signer_(signer),
      hasher_(hasher),
      outbox_(outbox),
      sign_ins_(clock),
      sign_ups_(clock,
                {{limits::kMaxSignUpsPerAddressPerMinute, 60},
                 {limits::kMaxSignUpsPerAddressPerHour, 3600}},
                limits::kMaxTrackedThrottleKeys),
      verification_mails_(clock, {{limits::kMaxVerificationMailsPerAccountPerHour, 3600}},
                          limits::kMaxTrackedThrottleKeys) {}

// Validation runs before the throttle, so malformed requests do not use up the address's quota.
Result<Session> AccountService::SignUp(std::string_view email, std::string_view password,
                                       std::string_view client_address) {
  LV_ASSIGN_OR_RETURN(std::string normalized, ValidateNewAccount(email, password));
  if (!sign_ups_.TryAcquire(std::string(client_address))) {
    return TooManyRequests("too many sign-ups from this address; try again later");
  }
  Account account;
  LV_ASSIGN_OR_RETURN(std::vector<docs::Write> writes,
                      NewAccountWrites(normalized, password, account));
  // The e-mail record, the account and the first refresh family are committed together, so a taken
  // address makes the whole sign-up fail.
  return CommitSession(std::move(writes), account, clock_.Now());
}

Result<Session> AccountService::SignIn(std::string_view email, std::string_view password,
                                       std::string_view client_address) {
  LV_ASSIGN_OR_RETURN(Account account, Authenticate(email, password, client_address));
  // No writes of its own: the commit creates only the new refresh family, with the current time as
  // its auth time.
  return CommitSession({}, account, clock_.Now());
}

Result<Session> AccountService::Refresh(std::string_view refresh_token) {
  const std::optional<RefreshToken> token = ParseRefreshToken(refresh_token);
  // A malformed token, an unknown family and (below) a lost rotation race all give the same
  // user-token-expired message.
  if (!token) return UserTokenExpired(kUnknownToken);
  const ResourcePath path = RefreshFamilyPath(token->family);
  LV_ASSIGN_OR_RETURN(docs::DocumentRead read, database_.Get(path));
  if (!read.document) return UserTokenExpired(kUnknownToken);
  LV_ASSIGN_OR_RETURN(RefreshFamily family, DecodeRefreshFamily(*read.document));
  // A secret other than the current one goes to RefuseReuse, which tells a racing refresh apart
  // from a replay.
  if (token->secret_hash != family.token_hash) return RefuseReuse(family, token->secret_hash);
  LV_ASSIGN_OR_RETURN(docs::DocumentRead account_read, database_.Get(AccountPath(family.uid)));
  LV_ASSIGN_OR_RETURN(Account account, ActiveAccount(account_read.document));
  // ChangePassword increments the epoch, so families created before a password change stop
  // refreshing here.
  if (account.epoch != family.epoch) return UserTokenExpired("the password has changed");
  const IssuedRefreshToken issued = IssueRefreshToken(family.id);
  RefreshFamily rotated = family;
  rotated.previous_hash = family.token_hash;
  rotated.token_hash = issued.parts.secret_hash;
  rotated.rotated_at = clock_.Now();
  docs::Write rotate = ReplaceWrite(path, EncodeRefreshFamily(rotated));
  // The version makes rotation single-use even when two refreshes race.
  rotate.precondition.version = family.version;
  // An abort means another refresh rotated the family first, so this token is reported as unknown
  // rather than as a conflict.
  Result<docs::CommitResult> committed = database_.Commit({std::move(rotate)});
  if (!committed.ok()) {
    return CodeOf(committed) == Code::kAborted ? UserTokenExpired(kUnknownToken)
                                               : committed.status();
  }
  // The family's auth_time is kept, not the current time, so refreshing never counts as a fresh
  // sign-in for CheckRecentLogin.
  return SignedSession(account, family.auth_time, issued.token);
}

Status AccountService::SignOut(std::string_view refresh_token) {
  const std::optional<RefreshToken> token = ParseRefreshToken(refresh_token);
  // A token that does not parse has no family to delete, so signing out with it succeeds.
  // must_exist false makes a repeated sign-out succeed as well.
  if (!token) return Status::Ok();
  return database_.Commit({DeleteWrite(RefreshFamilyPath(token->family), false)}).status();
}

Result<Account> AccountService::GetAccount(const Caller& caller) { return ReadSignedIn(caller); }

Result<Session> AccountService::Reauthenticate(const Caller& caller, std::string_view password,
                                               std::string_view client_address) {
  LV_ASSIGN_OR_RETURN(Account current, ReadSignedIn(caller));
  // The password is checked against the account's current e-mail with the same throttle and
  // hashing as SignIn, and the new session gets a fresh auth time.
  LV_ASSIGN_OR_RETURN(Account account, Authenticate(current.email, password, client_address));
  return CommitSession({}, account, clock_.Now());
}

Status AccountService::DeleteAccount(const Caller& caller) {
  LV_RETURN_IF_ERROR(CheckRecentLogin(caller));
  // CheckRecentLogin has already refused callers that are not signed in, so caller.uid is set
  // here.
  return RemoveAccount(*caller.uid);
}

Result<Session> AccountService::ChangeEmail(const Caller& caller, std::string_view new_email) {
  LV_RETURN_IF_ERROR(CheckRecentLogin(caller));
  LV_ASSIGN_OR_RETURN(std::string email, NormalizeEmail(new_email));
  return RetryOnConflict([&]() -> Result<Session> {
    LV_ASSIGN_OR_RETURN(Account account, ReadSignedIn(caller));
    // Same address: no record changes, and only a new session is committed.
    if (email == account.email) return CommitSession({}, account, caller.auth_time);
    std::vector<docs::Write> writes;
    // The old address is freed without a precondition and the new one is claimed with
    // exists:false. If the new address is taken, the commit fails and CommitSession reports
    // email-already-in-use.
    writes.push_back(DeleteWrite(EmailPath(account.email), false));
    writes.push_back(CreateWrite(EmailPath(email), Map{{"uid", account.uid}}));
    account.email = email;
    account.email_verified = false;
    // The account write carries the version read, so a concurrent change fails the batch. The
    // retry then starts from a fresh read, including the address to free.
    writes.push_back(AccountChangeWrite(account));
    // Passing caller.auth_time instead of the current time keeps the change from extending the
    // recent-login window.
    return CommitSession(std::move(writes), account, caller.auth_time);
  });
}

Result<Session> AccountService::ChangePassword(const Caller& caller,
                                               std::string_view new_password) {
  LV_RETURN_IF_ERROR(CheckRecentLogin(caller));
  LV_RETURN_IF_ERROR(CheckPasswordStrength(new_password));
  // Hashed once, outside the retry, so every attempt reuses the same hash.
  LV_ASSIGN_OR_RETURN(std::string password_hash, hasher_.Hash(new_password));
  return RetryOnConflict([&]() -> Result<Session> {
    LV_ASSIGN_OR_RETURN(Account account, ReadSignedIn(caller));
    account.password_hash = password_hash;
    ++account.epoch;
    // The account write carries the new epoch, so Refresh refuses every older family, while the
    // session committed here gets the new epoch.
    return CommitSession({AccountChangeWrite(account)}, account, caller.auth_time);
  });
}

Status AccountService::SendVerification(const Caller& caller) {
  LV_ASSIGN_OR_RETURN(Account account, ReadSignedIn(caller));
  // Bounds the mails anyone can have sent to an address they put on their account.
  if (!verification_mails_.TryAcquire(account.uid)) {
    return TooManyRequests("too many verification mails for this account; try again later");
  }
  // The code is stored only as its hash and expires after kVerificationCodeSeconds.
  const std::string code = RandomToken(limits::kRefreshTokenBytes);
  const Timestamp expires{clock_.Now().micros +
                          limits::kVerificationCodeSeconds * kMicrosPerSecond};
  LV_RETURN_IF_ERROR(database_
                         .Commit({CreateWrite(VerificationPath(code), Map{{"uid", account.uid},
                                                                          {"email", account.email},
                                                                          {"expiresAt", expires}})})
                         .status());
  // The mail goes out only after the record has been committed; a failed commit sends nothing.
  return outbox_.Send(
      Mail{account.email, "Verify your e-mail address", "Your verification code: " + code + "\n"});
}

Result<Account> AccountService::VerifyEmail(std::string_view code) {
  const ResourcePath path = VerificationPath(code);
  LV_ASSIGN_OR_RETURN(docs::DocumentRead read, database_.Get(path));
  if (!read.document) return InvalidActionCode();
  LV_ASSIGN_OR_RETURN(VerificationRecord record, DecodeVerification(*read.document));
  return RetryOnConflict([&]() -> Result<Account> {
    Result<Account> account = ReadAccount(record.uid);
    // A deleted account makes the code invalid instead of reporting not-found.
    if (!account.ok() && CodeOf(account) == Code::kNotFound) return InvalidActionCode();
    if (!account.ok()) return account.status();
    // The code is bound to the address it was sent to, so after an e-mail change it is refused
    // even before it expires.
    if (clock_.Now() >= record.expires_at || account->email != record.email) {
      return InvalidActionCode();
    }
    account->email_verified = true;
    Result<docs::CommitResult> committed =
        database_.Commit({DeleteWrite(path, /*must_exist=*/true), AccountChangeWrite(*account)});
    if (!committed.ok()) {
      return CodeOf(committed) == Code::kNotFound ? InvalidActionCode() : committed.status();
    }
    return account;
  });
}

Result<std::vector<Account>> AccountService::ListAccounts() {
  LV_ASSIGN_OR_RETURN(std::vector<Document> documents, database_.List(AccountsCollection()));
  std::vector<Account> accounts;
  for (const Document& document : documents) {
    // One malformed record fails the whole listing with an internal error.
    LV_ASSIGN_OR_RETURN(Account account, DecodeAccount(document));
    accounts.push_back(std::move(account));
  }
  return accounts;
}

Result<Account> AccountService::CreateAccount(std::string_view email, std::string_view password) {
  LV_ASSIGN_OR_RETURN(std::string normalized, ValidateNewAccount(email, password));
  Account account;
  LV_ASSIGN_OR_RETURN(std::vector<docs::Write> writes,
                      NewAccountWrites(normalized, password, account));
  Result<docs::CommitResult> committed = database_.Commit(std::move(writes));
  // Unlike SignUp, there is no throttle and no session, only the account and the e-mail record.
  if (!committed.ok() && CodeOf(committed) == Code::kAlreadyExists) return EmailAlreadyInUse();
  if (!committed.ok()) return committed.status();
  return account;
}

Result<Account> AccountService::FindAccount(std::string_view uid_or_email) {
  // Without an '@' the argument is taken as a uid, and an invalid id answers not-found rather than
  // an argument error.
  if (uid_or_email.find('@') == std::string_view::npos) {
    if (!ValidateId(uid_or_email).ok()) return NotFound("no account has this uid");
    return ReadAccount(uid_or_email);
  }
  LV_ASSIGN_OR_RETURN(std::string email, NormalizeEmail(uid_or_email));
  LV_ASSIGN_OR_RETURN(docs::DocumentRead read, database_.Get(EmailPath(email)));
  // A value-initialized iterator fills in when there is no document; the check below looks at
  // !read.document first, so it is never compared.
  const auto uid = read.document ? read.document->fields.find("uid") : Map::const_iterator{};
  if (!read.document || uid == read.document->fields.end() || !uid->second.is_string()) {
    return NotFound("no account has the e-mail address " + email);
  }
  return ReadAccount(uid->second.string());
}

Status AccountService::SetDisabled(std::string_view uid, bool disabled) {
  // Reads with ReadAccount, which skips ActiveAccount's disabled check, so a disabled account can
  // be enabled again.
  return RetryOnConflict([&]() -> Status {
    LV_ASSIGN_OR_RETURN(Account account, ReadAccount(uid));
    account.disabled = disabled;
    return database_.Commit({AccountChangeWrite(account)}).status();
  });
}

Status AccountService::RemoveAccount(std::string_view uid) {
  return RetryOnConflict([&]() -> Status {
    LV_ASSIGN_OR_RETURN(Account account, ReadAccount(uid));
    // must_exist together with the version means a concurrent change or deletion aborts the batch.
    // The retry reads the account again, or returns not-found if it is gone.
    docs::Write remove = DeleteWrite(AccountPath(uid), true);
    // Conditional, so that the e-mail removed below is the one the account still has.
    remove.precondition.version = account.version;
    // The account's refresh families stay behind but fail, because their account is gone.
    return database_.Commit({std::move(remove), DeleteWrite(EmailPath(account.email), false)})
        .status();
  });
}

Result<Account> AccountService::ReadAccount(std::string_view uid) {
  LV_ASSIGN_OR_RETURN(docs::DocumentRead read, database_.Get(AccountPath(uid)));
  if (!read.document) return NotFound("no account has the uid " + std::string(uid));
  return DecodeAccount(*read.document);
}

Result<Account> AccountService::ReadSignedIn(const Caller& caller) {
  if (!caller.signed_in()) {
    return Status(Code::kUnauthenticated, "this operation needs a signed-in user");
  }
  LV_ASSIGN_OR_RETURN(docs::DocumentRead read, database_.Get(AccountPath(*caller.uid)));
  // Unlike ReadAccount, a missing record becomes user-token-expired and a disabled one becomes
  // user-disabled.
  return ActiveAccount(read.document);
}

Status AccountService::CheckRecentLogin(const Caller& caller) {
  if (!caller.signed_in()) {
    return Status(Code::kUnauthenticated, "this operation needs a signed-in user");
  }
  // For example, with a limit of 300 seconds, a sign-in 299 seconds ago passes and one exactly 300
  // seconds ago is refused.
  if (clock_.Now().micros - caller.auth_time.micros >=
      limits::kRecentLoginSeconds * kMicrosPerSecond) {
    return RequiresRecentLogin();
  }
  return Status::Ok();
}

Result<Account> AccountService::Authenticate(std::string_view email, std::string_view password,
                                             std::string_view client_address) {
  Result<std::string> normalized = NormalizeEmail(email);
  // A malformed address answers invalid-credential, like a wrong password, so the caller cannot
  // tell the two apart.
  if (!normalized.ok()) return InvalidCredential();
  const std::string address(client_address);
  LV_RETURN_IF_ERROR(sign_ins_.CheckAllowed(*normalized, address));
  Result<Account> account = FindAccount(*normalized);
  if (!account.ok() && CodeOf(account) != Code::kNotFound) return account.status();
  // When there is no account, hasher_.VerifyNothing takes Verify's place, so both paths check a
  // password before answering invalid-credential.
  const bool matches = account.ok() ? hasher_.Verify(account->password_hash, password)
                                    : hasher_.VerifyNothing(password);
  if (!matches) {
    sign_ins_.RecordFailure(*normalized, address);
    return InvalidCredential();
  }
  sign_ins_.RecordSuccess(*normalized, address);
  // Checked after the password and recorded as a success, so only a caller with the right password
  // learns that the account is disabled.
  if (account->disabled) return UserDisabled();
  return account;
}

Result<std::string> AccountService::ValidateNewAccount(std::string_view email,
                                                       std::string_view password) {
  LV_ASSIGN_OR_RETURN(std::string normalized, NormalizeEmail(email));
  LV_RETURN_IF_ERROR(CheckPasswordStrength(password));
  return normalized;
}

Result<std::vector<docs::Write>> AccountService::NewAccountWrites(const std::string& email,
                                                                  std::string_view password,
                                                                  Account& account) {
  account.email = email;
  LV_ASSIGN_OR_RETURN(account.password_hash, hasher_.Hash(password));
  account.uid = GenerateAlphanumericId(limits::kAccountUidLength);
  account.created = clock_.Now();
  std::vector<docs::Write> writes;
  // The e-mail record is created before the account in the same batch; both use exists:false.
  writes.push_back(CreateWrite(EmailPath(account.email), Map{{"uid", account.uid}}));
  writes.push_back(CreateWrite(AccountPath(account.uid), EncodeAccount(account)));
  return writes;
}

Result<Session> AccountService::CommitSession(std::vector<docs::Write> writes,
                                              const Account& account, Timestamp auth_time) {
  // Every session starts a new family, so sign-ins on several devices each rotate their own
  // tokens.
  const IssuedRefreshToken issued = IssueRefreshToken(NewRefreshFamilyId());
  RefreshFamily family;
  family.uid = account.uid;
  family.auth_time = auth_time;
  family.epoch = account.epoch;
  family.token_hash = issued.parts.secret_hash;
  family.rotated_at = clock_.Now();
  writes.push_back(
      CreateWrite(RefreshFamilyPath(issued.parts.family), EncodeRefreshFamily(family)));
  Result<docs::CommitResult> committed = database_.Commit(std::move(writes));
  if (!committed.ok()) {
    // Only the e-mail's record can already exist: uids and refresh families are random.
    return CodeOf(committed) == Code::kAlreadyExists ? EmailAlreadyInUse() : committed.status();
  }
  return SignedSession(account, auth_time, issued.token);
}

Status AccountService::RefuseReuse(const RefreshFamily& family, const std::string& secret_hash) {
  // Counted as a race only when the token is the one just replaced and the rotation is within the
  // grace window. For example, with a 10-second window, the previous token presented 4 seconds
  // after rotation is refused without revoking; after 12 seconds it revokes the family.
  const bool racing_refresh = secret_hash == family.previous_hash &&
                              clock_.Now().micros - family.rotated_at.micros <
                                  limits::kRefreshReuseGraceSeconds * kMicrosPerSecond;
  if (racing_refresh) return UserTokenExpired("the refresh token was used already");
  // A token used twice may have been stolen: whoever holds its successors is not trusted.
  LV_RETURN_IF_ERROR(database_.Commit({DeleteWrite(RefreshFamilyPath(family.id), false)}).status());
  return UserTokenExpired("the refresh token was used already; its sign-in is revoked");
}

Session AccountService::SignedSession(const Account& account, Timestamp auth_time,
                                      std::string refresh_token) {
  // Timestamps are in microseconds and ID token times in whole seconds, truncated by integer
  // division, as is auth_time below.
  const int64_t now_seconds = clock_.Now().micros / kMicrosPerSecond;
  Session session;
  session.refresh_token = std::move(refresh_token);
  session.expires_in = limits::kIdTokenSeconds;
  session.id_token = signer_.Sign(IdTokenClaims{account.uid, account.email, account.email_verified,
                                                now_seconds, now_seconds + limits::kIdTokenSeconds,
                                                auth_time.micros / kMicrosPerSecond});
  session.account = account;
  return session;
}

}  // namespace lyravine::auth
