/*
 * Wraps libsodium's incremental SHA-256: the constructor initialises the state, Update feeds the
 * pieces in order, and FinishHex finalises once and hex-encodes the digest.
 */
#include "files/sha256.h"

#include "auth/token_codec.h"

namespace lyravine::files {

Sha256::Sha256() : state_() {
  // libsodium must be initialised before any of its calls.
  auth::EnsureSodium();
  crypto_hash_sha256_init(&state_);
}

void Sha256::Update(std::string_view data) {
  crypto_hash_sha256_update(&state_, reinterpret_cast<const unsigned char*>(data.data()),
                            data.size());
}

std::string Sha256::FinishHex() {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256_final(&state_, digest);
  // sodium_bin2hex writes a terminating NUL, hence the extra byte; the returned string leaves it
  // out.
  char hex[sizeof(digest) * 2 + 1];
  sodium_bin2hex(hex, sizeof(hex), digest, sizeof(digest));
  return std::string(hex, sizeof(digest) * 2);
}

std::string Sha256Hex(std::string_view data) { return auth::Sha256Hex(data); }

}  // namespace lyravine::files
