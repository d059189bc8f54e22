/*
 * Maps accounts, refresh families and verification codes to and from document-store records, and
 * builds the conditional writes that the account operations commit. Records are keyed by uid, by
 * normalized e-mail, by family id, or by the SHA-256 hex of a verification code. Decoders require
 * every expected field with the right type and return an internal error naming the path otherwise.
 * They copy the document's version into the struct so that later writes can be made conditional on
 * it.
 */
#include "auth/account_records.h"

#include <algorithm>

#include "auth/auth_error.h"
#include "auth/token_codec.h"
#include "core/limits.h"

namespace lyravine::auth {
namespace {

// Dereferenced without a check, so every name passed in has to parse as a collection id.
ResourcePath Collection(std::string_view id) { return *ResourcePath::ParseCollection(id); }

const Value* Field(const Document& document, std::string_view name) {
  const auto found = document.fields.find(name);
  return found == document.fields.end() ? nullptr : &found->second;
}

Status Corrupt(const Document& document) {
  return Internal("the record " + document.path.ToString() + " is malformed");
}

}  // namespace

ResourcePath AccountsCollection() { return Collection("__accounts"); }
ResourcePath AccountPath(std::string_view uid) {
  return AccountsCollection().Child(std::string(uid));
}
ResourcePath EmailPath(std::string_view email) {
  return Collection("__account_emails").Child(std::string(email));
}
ResourcePath RefreshFamilyPath(std::string_view family) {
  return Collection("__refresh_families").Child(std::string(family));
}
ResourcePath VerificationPath(std::string_view code) {
  // The key is the code's hash, so VerifyEmail finds the record by hashing the submitted code the
  // same way.
  return Collection("__verification_codes").Child(Sha256Hex(code));
}

Result<std::string> NormalizeEmail(std::string_view email) {
  if (email.empty() || email.size() > limits::kMaxEmailBytes || !IsValidUtf8(email)) {
    return InvalidEmail("the e-mail address is empty, too long or not UTF-8");
  }
  const std::size_t at = email.find('@');
  const std::string_view domain = at == email.npos ? "" : email.substr(at + 1);
  const bool bad_char = std::any_of(email.begin(), email.end(), [](char c) {
    // Refuses control bytes, space, DEL and '/'. Bytes above 0x7F pass, so UTF-8 addresses are
    // allowed.
    return static_cast<unsigned char>(c) <= ' ' || c == '/' || c == 0x7F;
  });
  const std::size_t dot = domain.find('.');
  if (bad_char || at == 0 || at == email.npos || domain.find('@') != domain.npos ||
      dot == domain.npos || dot == 0 || domain.back() == '.') {
    return InvalidEmail("\"" + std::string(email) + "\" is not an e-mail address");
  }
  std::string lower(email);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
  return lower;
}

Map EncodeAccount(const Account& account) {
  return Map{{"email", account.email},
             {"passwordHash", account.password_hash},
             {"emailVerified", account.email_verified},
             {"disabled", account.disabled},
             {"createdAt", account.created},
             {"epoch", account.epoch}};
}

Result<Account> DecodeAccount(const Document& document) {
  const Value* email = Field(document, "email");
  const Value* hash = Field(document, "passwordHash");
  const Value* verified = Field(document, "emailVerified");
  const Value* disabled = Field(document, "disabled");
  const Value* created = Field(document, "createdAt");
  const Value* epoch = Field(document, "epoch");
  // Any field that is missing or has the wrong type makes the whole record corrupt; there are no
  // defaults.
  if (!email || !email->is_string() || !hash || !hash->is_string() || !verified ||
      !verified->is_boolean() || !disabled || !disabled->is_boolean() || !created ||
      !created->is_timestamp() || !epoch || !epoch->is_integer()) {
    return Corrupt(document);
  }
  // The uid and version come from the document itself, not from fields, because EncodeAccount
  // stores neither.
  return Account{document.path.id(),  email->string(),      hash->string(),   verified->boolean(),
                 disabled->boolean(), created->timestamp(), epoch->integer(), document.version};
}

Result<Account> ActiveAccount(const std::optional<Document>& record) {
  // A missing record is reported as an expired token rather than as not-found, since a signed-in
  // caller whose account was deleted can no longer act.
  if (!record) return UserTokenExpired("the account no longer exists");
  LV_ASSIGN_OR_RETURN(Account account, DecodeAccount(*record));
  if (account.disabled) return UserDisabled();
  return account;
}

Map EncodeRefreshFamily(const RefreshFamily& family) {
  return Map{{"uid", family.uid},
             {"authTime", family.auth_time},
             {"epoch", family.epoch},
             {"tokenHash", family.token_hash},
             {"previousHash", family.previous_hash},
             {"rotatedAt", family.rotated_at}};
}

Result<RefreshFamily> DecodeRefreshFamily(const Document& document) {
  const Value* uid = Field(document, "uid");
  const Value* auth_time = Field(document, "authTime");
  const Value* epoch = Field(document, "epoch");
  const Value* token_hash = Field(document, "tokenHash");
  const Value* previous_hash = Field(document, "previousHash");
  const Value* rotated_at = Field(document, "rotatedAt");
  if (!uid || !uid->is_string() || !auth_time || !auth_time->is_timestamp() || !epoch ||
      !epoch->is_integer() || !token_hash || !token_hash->is_string() || !previous_hash ||
      !previous_hash->is_string() || !rotated_at || !rotated_at->is_timestamp()) {
    return Corrupt(document);
  }
  // Its id is the document's id, the family id, which EncodeRefreshFamily does not store as a
  // field.
  return RefreshFamily{document.path.id(),      uid->string(),        auth_time->timestamp(),
                       epoch->integer(),        token_hash->string(), previous_hash->string(),
                       rotated_at->timestamp(), document.version};
}

Result<VerificationRecord> DecodeVerification(const Document& document) {
  const Value* uid = Field(document, "uid");
  const Value* email = Field(document, "email");
  const Value* expires = Field(document, "expiresAt");
  if (!uid || !uid->is_string() || !email || !email->is_string() || !expires ||
      !expires->is_timestamp()) {
    return Corrupt(document);
  }
  return VerificationRecord{uid->string(), email->string(), expires->timestamp()};
}

// exists:false makes the commit fail when the path already holds a record; CommitSession and
// CreateAccount map the already-exists failure to email-already-in-use.
docs::Write CreateWrite(ResourcePath path, Map fields) {
  docs::Write write = ReplaceWrite(std::move(path), std::move(fields));
  write.precondition.exists = false;
  return write;
}

docs::Write ReplaceWrite(ResourcePath path, Map fields) {
  docs::Write write;
  write.kind = docs::Write::Kind::kSet;
  write.path = std::move(path);
  write.fields = std::move(fields);
  return write;
}

docs::Write AccountChangeWrite(const Account& account) {
  docs::Write write = ReplaceWrite(AccountPath(account.uid), EncodeAccount(account));
  // Makes the write conditional on the version read, so a record that changed since then makes the
  // whole commit fail instead of being overwritten.
  write.precondition.version = account.version;
  return write;
}

docs::Write DeleteWrite(ResourcePath path, bool must_exist) {
  docs::Write write;
  write.kind = docs::Write::Kind::kDelete;
  write.path = std::move(path);
  // Without must_exist the delete has no precondition, so deleting an absent record is not an
  // error.
  if (must_exist) write.precondition.exists = true;
  return write;
}

}  // namespace lyravine::auth
