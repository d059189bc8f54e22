// How accounts are kept in the document store, in collections reserved for the service:
//   __accounts/{uid}                 the account (e-mail, password hash, flags)
//   __account_emails/{e-mail}        {uid}; created with exists:false, so e-mails stay unique
//   __refresh_families/{family}      one sign-in and the refresh tokens rotated from it:
//                                    {uid, authTime, epoch, tokenHash, previousHash, rotatedAt};
//                                    only SHA-256 hashes of the tokens' secrets are stored
//   __verification_codes/{sha256}    {uid, email, expiresAt}
#pragma once

#include <cstdint>
#include <optional>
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
  // The stored record's version when it was read (not stored): a change commits only while the
  // record still has it, so concurrent changes never overwrite one another.
  int64_t version = 0;
};

// The refresh tokens of one sign-in: each refresh replaces the current token by a new one.
struct RefreshFamily {
  std::string id;
  std::string uid;
  Timestamp auth_time;
  int64_t epoch = 0;          // the account's epoch at the sign-in
  std::string token_hash;     // SHA-256 of the current token's secret, lower-case hex
  std::string previous_hash;  // the token it replaced, "" before the first refresh
  Timestamp rotated_at;       // when the current token replaced the previous one
  int64_t version = 0;        // as read, not stored; rotations commit on it
};

struct VerificationRecord {
  std::string uid;
  std::string email;
  Timestamp expires_at;
};

ResourcePath AccountsCollection();
ResourcePath AccountPath(std::string_view uid);
ResourcePath EmailPath(std::string_view email);
ResourcePath RefreshFamilyPath(std::string_view family);
ResourcePath VerificationPath(std::string_view code);

// The e-mail in lower case when it looks like an address; "auth/invalid-email" otherwise.
Result<std::string> NormalizeEmail(std::string_view email);

Map EncodeAccount(const Account& account);
// internal when a stored account lacks a field: the store was changed behind the service.
Result<Account> DecodeAccount(const Document& document);
// The account a stored record holds, when it may act: "auth/user-token-expired" when there is
// no record (the account was deleted), "auth/user-disabled" when it is disabled.
Result<Account> ActiveAccount(const std::optional<Document>& record);
Map EncodeRefreshFamily(const RefreshFamily& family);
Result<RefreshFamily> DecodeRefreshFamily(const Document& document);
Result<VerificationRecord> DecodeVerification(const Document& document);

// A set with a precondition; the building blocks of the account commits.
docs::Write CreateWrite(ResourcePath path, Map fields);  // exists: false
docs::Write ReplaceWrite(ResourcePath path, Map fields);
// Replaces the account's record on the condition that it still has the version read.
docs::Write AccountChangeWrite(const Account& account);
docs::Write DeleteWrite(ResourcePath path, bool must_exist);

}  // namespace lyravine::auth
