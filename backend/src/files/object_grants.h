// Grants: short-lived, caller-bound permissions to read one object, carried in a download address
// ("?grant=...") because an <audio> element cannot send an Authorization header. A grant names
// the uid, the object path and its expiry, and is signed with a key derived from the service's
// signing key. It opens nothing on its own: every request with a grant re-checks that the uid
// may still read the object (read_access.h), so a cancelled support stops the next request.
#pragma once

#include <sodium.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/status.h"
#include "core/value.h"

namespace lyravine::files {

using GrantKey = std::array<unsigned char, crypto_auth_KEYBYTES>;

class GrantSigner {
 public:
  explicit GrantSigner(const GrantKey& key) : key_(key) {}

  // "<uid>.<expiry in seconds since the epoch>.<signature in base64url>". `uid` must be
  // non-empty and free of '.' (uids are letters and digits).
  std::string Issue(std::string_view uid, std::string_view path, int64_t expires_at) const;

  // The uid of a grant for `path`. permission-denied when the grant is malformed, was signed for
  // another path or with another key, or has expired at `now`.
  Result<std::string> Verify(std::string_view grant, std::string_view path, Timestamp now) const;

 private:
  GrantKey key_;
};

}  // namespace lyravine::files
