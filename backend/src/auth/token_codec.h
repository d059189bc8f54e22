// Encodings the account tokens need: unpadded base64url (RFC 4648 section 5) and the SHA-256
// digest under which refresh tokens and verification codes are stored.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lyravine::auth {

// Initialises libsodium once; safe to call from any thread, any number of times.
void EnsureSodium();

std::string Base64UrlEncode(std::string_view data);
// Nullopt for characters outside the alphabet, padding or a wrong length.
std::optional<std::string> Base64UrlDecode(std::string_view text);

// Lower-case hex of SHA-256(data): a document id that reveals nothing of a secret token.
std::string Sha256Hex(std::string_view data);

// `bytes` random bytes as base64url: unguessable bearer secrets.
std::string RandomToken(std::size_t bytes);

}  // namespace lyravine::auth
