#include "auth/account_service.h"

#include "auth/auth_error.h"
#include "auth/token_codec.h"
#include "core/limits.h"
#include "core/random.h"

namespace lyravine::auth {
namespace {

constexpr int64_t kMicrosPerSecond = 1'000'000;

}  // namespace

AccountService::AccountService(docs::Database& database, Clock& clock, const TokenSigner& signer,
                               const PasswordHasher& hasher, Outbox& outbox)
    : database_(database),
      clock_(clock),
      signer_(signer),
      hasher_(hasher),
      outbox_(outbox),
      limiter_(clock) {}

Result<Session> AccountService::SignUp(std::string_view email, std::string_view password) {
  Account account;
  LV_ASSIGN_OR_RETURN(std::vector<docs::Write> writes, NewAccountWrites(email, password, account));
  return CommitSession(std::move(writes), account, clock_.Now());
}

Result<Session> AccountService::SignIn(std::string_view email, std::string_view password) {
  LV_ASSIGN_OR_RETURN(Account account, Authenticate(email, password));
  return CommitSession({}, account, clock_.Now());
}

Result<Session> AccountService::Refresh(std::string_view refresh_token) {
  const ResourcePath path = RefreshPath(refresh_token);
  LV_ASSIGN_OR_RETURN(docs::DocumentRead read, database_.Get(path));
  if (!read.document) return UserTokenExpired("the refresh token is unknown or revoked");
  LV_ASSIGN_OR_RETURN(RefreshRecord record, DecodeRefresh(*read.document));
  Result<Account> account = ReadAccount(record.uid);
  if (!account.ok() && account.status().code() == Code::kNotFound) {
    return UserTokenExpired("the account no longer exists");
  }
  if (!account.ok()) return account.status();
  if (account->disabled) return UserDisabled();
  if (account->epoch != record.epoch) return UserTokenExpired("the password has changed");
  // The precondition makes rotation single-use even when two refreshes race.
  Result<Session> session =
      CommitSession({DeleteWrite(path, /*must_exist=*/true)}, *account, record.auth_time);
  if (!session.ok() && session.status().code() == Code::kNotFound) {
    return UserTokenExpired("the refresh token is unknown or revoked");
  }
  return session;
}

Status AccountService::SignOut(std::string_view refresh_token) {
  return database_.Commit({DeleteWrite(RefreshPath(refresh_token), false)}).status();
}

Result<Account> AccountService::GetAccount(const Caller& caller) { return ReadSignedIn(caller); }

Result<Session> AccountService::Reauthenticate(const Caller& caller, std::string_view password) {
  LV_ASSIGN_OR_RETURN(Account current, ReadSignedIn(caller));
  LV_ASSIGN_OR_RETURN(Account account, Authenticate(current.email, password));
  return CommitSession({}, account, clock_.Now());
}

Status AccountService::DeleteAccount(const Caller& caller) {
  LV_RETURN_IF_ERROR(CheckRecentLogin(caller));
  return RemoveAccount(*caller.uid);
}

Result<Session> AccountService::ChangeEmail(const Caller& caller, std::string_view new_email) {
  LV_RETURN_IF_ERROR(CheckRecentLogin(caller));
  LV_ASSIGN_OR_RETURN(std::string email, NormalizeEmail(new_email));
  LV_ASSIGN_OR_RETURN(Account account, ReadSignedIn(caller));
  if (email == account.email) return CommitSession({}, account, caller.auth_time);
  std::vector<docs::Write> writes;
  writes.push_back(DeleteWrite(EmailPath(account.email), false));
  writes.push_back(CreateWrite(EmailPath(email), Map{{"uid", account.uid}}));
  account.email = email;
  account.email_verified = false;
  writes.push_back(ReplaceWrite(AccountPath(account.uid), EncodeAccount(account)));
  Result<Session> session = CommitSession(std::move(writes), account, caller.auth_time);
  if (!session.ok() && session.status().code() == Code::kAlreadyExists) {
    return EmailAlreadyInUse();
  }
  return session;
}

Result<Session> AccountService::ChangePassword(const Caller& caller,
                                               std::string_view new_password) {
  LV_RETURN_IF_ERROR(CheckRecentLogin(caller));
  LV_RETURN_IF_ERROR(CheckPasswordStrength(new_password));
  LV_ASSIGN_OR_RETURN(Account account, ReadSignedIn(caller));
  LV_ASSIGN_OR_RETURN(account.password_hash, hasher_.Hash(new_password));
  ++account.epoch;
  return CommitSession({ReplaceWrite(AccountPath(account.uid), EncodeAccount(account))}, account,
                       caller.auth_time);
}

Status AccountService::SendVerification(const Caller& caller) {
  LV_ASSIGN_OR_RETURN(Account account, ReadSignedIn(caller));
  const std::string code = RandomToken(limits::kRefreshTokenBytes);
  const Timestamp expires{clock_.Now().micros +
                          limits::kVerificationCodeSeconds * kMicrosPerSecond};
  LV_RETURN_IF_ERROR(database_
                         .Commit({CreateWrite(VerificationPath(code), Map{{"uid", account.uid},
                                                                          {"email", account.email},
                                                                          {"expiresAt", expires}})})
                         .status());
  return outbox_.Send(
      Mail{account.email, "Verify your e-mail address", "Your verification code: " + code + "\n"});
}

Result<Account> AccountService::VerifyEmail(std::string_view code) {
  const ResourcePath path = VerificationPath(code);
  LV_ASSIGN_OR_RETURN(docs::DocumentRead read, database_.Get(path));
  if (!read.document) return InvalidActionCode();
  LV_ASSIGN_OR_RETURN(VerificationRecord record, DecodeVerification(*read.document));
  Result<Account> account = ReadAccount(record.uid);
  if (!account.ok() && account.status().code() == Code::kNotFound) return InvalidActionCode();
  if (!account.ok()) return account.status();
  if (clock_.Now() >= record.expires_at || account->email != record.email) {
    return InvalidActionCode();
  }
  account->email_verified = true;
  Result<docs::CommitResult> committed =
      database_.Commit({DeleteWrite(path, /*must_exist=*/true),
                        ReplaceWrite(AccountPath(account->uid), EncodeAccount(*account))});
  if (!committed.ok()) {
    return committed.status().code() == Code::kNotFound ? InvalidActionCode() : committed.status();
  }
  return account;
}

Result<std::vector<Account>> AccountService::ListAccounts() {
  LV_ASSIGN_OR_RETURN(std::vector<Document> documents, database_.List(AccountsCollection()));
  std::vector<Account> accounts;
  for (const Document& document : documents) {
    LV_ASSIGN_OR_RETURN(Account account, DecodeAccount(document));
    accounts.push_back(std::move(account));
  }
  return accounts;
}

Result<Account> AccountService::CreateAccount(std::string_view email, std::string_view password) {
  Account account;
  LV_ASSIGN_OR_RETURN(std::vector<docs::Write> writes, NewAccountWrites(email, password, account));
  Result<docs::CommitResult> committed = database_.Commit(std::move(writes));
  if (!committed.ok() && committed.status().code() == Code::kAlreadyExists) {
    return EmailAlreadyInUse();
  }
  if (!committed.ok()) return committed.status();
  return account;
}

Result<Account> AccountService::FindAccount(std::string_view uid_or_email) {
  if (uid_or_email.find('@') == std::string_view::npos) {
    if (!ValidateId(uid_or_email).ok()) return NotFound("no account has this uid");
    return ReadAccount(uid_or_email);
  }
  LV_ASSIGN_OR_RETURN(std::string email, NormalizeEmail(uid_or_email));
  LV_ASSIGN_OR_RETURN(docs::DocumentRead read, database_.Get(EmailPath(email)));
  const auto uid = read.document ? read.document->fields.find("uid") : Map::const_iterator{};
  if (!read.document || uid == read.document->fields.end() || !uid->second.is_string()) {
    return NotFound("no account has the e-mail address " + email);
  }
  return ReadAccount(uid->second.string());
}

Status AccountService::SetDisabled(std::string_view uid, bool disabled) {
  LV_ASSIGN_OR_RETURN(Account account, ReadAccount(uid));
  account.disabled = disabled;
  return database_.Commit({ReplaceWrite(AccountPath(uid), EncodeAccount(account))}).status();
}

Status AccountService::RemoveAccount(std::string_view uid) {
  LV_ASSIGN_OR_RETURN(Account account, ReadAccount(uid));
  // The account's refresh tokens stay behind but fail, because their account is gone.
  return database_
      .Commit({DeleteWrite(AccountPath(uid), true), DeleteWrite(EmailPath(account.email), false)})
      .status();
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
  Result<Account> account = ReadAccount(*caller.uid);
  if (!account.ok() && account.status().code() == Code::kNotFound) {
    return UserTokenExpired("the account no longer exists");
  }
  if (account.ok() && account->disabled) return UserDisabled();
  return account;
}

Status AccountService::CheckRecentLogin(const Caller& caller) {
  if (!caller.signed_in()) {
    return Status(Code::kUnauthenticated, "this operation needs a signed-in user");
  }
  if (clock_.Now().micros - caller.auth_time.micros >=
      limits::kRecentLoginSeconds * kMicrosPerSecond) {
    return RequiresRecentLogin();
  }
  return Status::Ok();
}

Result<Account> AccountService::Authenticate(std::string_view email, std::string_view password) {
  Result<std::string> normalized = NormalizeEmail(email);
  if (!normalized.ok()) return InvalidCredential();
  LV_RETURN_IF_ERROR(limiter_.CheckAllowed(*normalized));
  Result<Account> account = FindAccount(*normalized);
  if (!account.ok() && account.status().code() != Code::kNotFound) return account.status();
  const bool matches = account.ok() ? hasher_.Verify(account->password_hash, password)
                                    : hasher_.VerifyNothing(password);
  if (!matches) {
    limiter_.RecordFailure(*normalized);
    return InvalidCredential();
  }
  limiter_.RecordSuccess(*normalized);
  if (account->disabled) return UserDisabled();
  return account;
}

Result<std::vector<docs::Write>> AccountService::NewAccountWrites(std::string_view email,
                                                                  std::string_view password,
                                                                  Account& account) {
  LV_ASSIGN_OR_RETURN(account.email, NormalizeEmail(email));
  LV_RETURN_IF_ERROR(CheckPasswordStrength(password));
  LV_ASSIGN_OR_RETURN(account.password_hash, hasher_.Hash(password));
  account.uid = GenerateAlphanumericId(limits::kAccountUidLength);
  account.created = clock_.Now();
  std::vector<docs::Write> writes;
  writes.push_back(CreateWrite(EmailPath(account.email), Map{{"uid", account.uid}}));
  writes.push_back(CreateWrite(AccountPath(account.uid), EncodeAccount(account)));
  return writes;
}

Result<Session> AccountService::CommitSession(std::vector<docs::Write> writes,
                                              const Account& account, Timestamp auth_time) {
  const Timestamp now = clock_.Now();
  Session session;
  session.refresh_token = RandomToken(limits::kRefreshTokenBytes);
  writes.push_back(
      CreateWrite(RefreshPath(session.refresh_token),
                  Map{{"uid", account.uid}, {"authTime", auth_time}, {"epoch", account.epoch}}));
  Result<docs::CommitResult> committed = database_.Commit(std::move(writes));
  if (!committed.ok()) {
    // Only the e-mail's record can already exist: uids and refresh tokens are random.
    return committed.status().code() == Code::kAlreadyExists ? EmailAlreadyInUse()
                                                             : committed.status();
  }
  const int64_t now_seconds = now.micros / kMicrosPerSecond;
  session.expires_in = limits::kIdTokenSeconds;
  session.id_token = signer_.Sign(IdTokenClaims{account.uid, account.email, account.email_verified,
                                                now_seconds, now_seconds + limits::kIdTokenSeconds,
                                                auth_time.micros / kMicrosPerSecond});
  session.account = account;
  return session;
}

}  // namespace lyravine::auth
