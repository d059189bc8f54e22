// How accounts are kept in the document store, in collections reserved for the service:
//   __accounts/{uid}                 the account (e-mail, password hash, flags)
//   __account_emails/{e-mail}        {uid}; created with exists:false, so e-mails stay unique
//   __refresh_tokens/{sha256(token)} {uid, authTime, epoch}; the token itself is never stored
//   __verification_codes/{sha256}    {uid, email, expiresAt}
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/document.h"
#include "core/resource_path.h"
#include "core/status.h"
#include "docs/write.h"

namespace lyravine::auth {

struct Account {
  std::string uid;
  std::string email;  // lower case
  std::string password_hash;
  bool email_verified = false;
  bool disabled = false;
  Timestamp created;
  // Grows with every password change; refresh tokens of an older epoch stop working.
  int64_t epoch = 0;
};

struct RefreshRecord {
  std::string uid;
  Timestamp auth_time;
  int64_t epoch = 0;
};

struct VerificationRecord {
  std::string uid;
  std::string email;
  Timestamp expires_at;
};

ResourcePath AccountsCollection();
ResourcePath AccountPath(std::string_view uid);
ResourcePath EmailPath(std::string_view email);
ResourcePath RefreshPath(std::string_view token);
ResourcePath VerificationPath(std::string_view code);

// The e-mail in lower case when it looks like an address; "auth/invalid-email" otherwise.
Result<std::string> NormalizeEmail(std::string_view email);

Map EncodeAccount(const Account& account);
// internal when a stored account lacks a field: the store was changed behind the service.
Result<Account> DecodeAccount(const Document& document);
Result<RefreshRecord> DecodeRefresh(const Document& document);
Result<VerificationRecord> DecodeVerification(const Document& document);

// A set with a precondition; the building blocks of the account commits.
docs::Write CreateWrite(ResourcePath path, Map fields);  // exists: false
docs::Write ReplaceWrite(ResourcePath path, Map fields);
docs::Write DeleteWrite(ResourcePath path, bool must_exist);

}  // namespace lyravine::auth
