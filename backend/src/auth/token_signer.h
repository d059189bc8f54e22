// ID tokens: compact JWTs signed with Ed25519. The key pair is made at first start and kept in
// the data directory, so tokens survive a restart of the service.
#pragma once

#include <sodium.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/status.h"
#include "core/value.h"

namespace lyravine::auth {

struct IdTokenClaims {
  std::string uid;  // "sub"
  std::string email;
  bool email_verified = false;
  int64_t issued_at = 0;   // "iat", seconds since the epoch
  int64_t expires_at = 0;  // "exp"
  int64_t auth_time = 0;   // the sign-in behind the token
};

class TokenSigner {
 public:
  // Loads the key pair from `keys_dir`/id_token.ed25519, or makes one there (mode 0600, created
  // exclusively and fsynced). Fails with failed-precondition when the key file is readable by
  // group or others, or has the wrong size, and with internal on I/O errors.
  static Result<TokenSigner> OpenOrCreate(const std::filesystem::path& keys_dir);
  // A key pair that lives only in memory; for tests.
  static TokenSigner Ephemeral();

  // header.payload.signature, each part base64url.
  std::string Sign(const IdTokenClaims& claims) const;

  // The claims of a token this signer made. unauthenticated "auth/invalid-id-token" for a
  // malformed or wrongly signed token, "auth/user-token-expired" once `now` reaches its expiry.
  Result<IdTokenClaims> Verify(std::string_view token, Timestamp now) const;

  // A 32-byte secret for another purpose of the service, derived from the signing key and
  // `context` (exactly 8 characters, one per purpose), so that every secret lives in the one
  // key file and keys of different purposes never coincide.
  std::array<unsigned char, 32> DeriveKey(std::string_view context) const;

 private:
  TokenSigner() = default;

  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_key_{};
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_key_{};
};

}  // namespace lyravine::auth
