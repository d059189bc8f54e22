/*
 * Thin wrappers over libsodium for the tokens: unpadded URL-safe base64 both ways, SHA-256 as
 * lower-case hex, and random tokens. The primitives need libsodium initialised; EnsureSodium does
 * this and aborts the process when it fails, since nothing here can work without it.
 */
#include "auth/token_codec.h"

#include <sodium.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/random.h"

namespace lyravine::auth {
namespace {

constexpr int kVariant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;

}  // namespace

void EnsureSodium() {
  // sodium_init is thread-safe and idempotent; failing means no secure primitives at all.
  if (sodium_init() < 0) {
    std::fputs("libsodium failed to initialise\n", stderr);
    std::abort();
  }
}

std::string Base64UrlEncode(std::string_view data) {
  // sodium_base64_encoded_len counts the terminating NUL that sodium_bin2base64 writes, hence the
  // resize below.
  std::string out(sodium_base64_encoded_len(data.size(), kVariant), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(data.data()),
                    data.size(), kVariant);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

std::optional<std::string> Base64UrlDecode(std::string_view text) {
  // Three bytes per four characters plus one of slack, e.g. 22 characters give 16 + 1 = 17 bytes
  // of room for 16 decoded bytes.
  std::string out(text.size() * 3 / 4 + 1, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  // No characters are ignored (nullptr), and the end check refuses input where decoding stops
  // before the last character.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                        text.size(), nullptr, &length, &end, kVariant) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

std::string Sha256Hex(std::string_view data) {
  EnsureSodium();
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(data.data()), data.size());
  char hex[sizeof(digest) * 2 + 1];
  sodium_bin2hex(hex, sizeof(hex), digest, sizeof(digest));
  // Leaves out the NUL that sodium_bin2hex appends: 64 hex characters for a 32-byte digest.
  return std::string(hex, sizeof(digest) * 2);
}

std::string RandomToken(std::size_t bytes) {
  std::string raw(bytes, '\0');
  FillRandom(raw.data(), raw.size());
  return Base64UrlEncode(raw);
}

}  // namespace lyravine::auth
