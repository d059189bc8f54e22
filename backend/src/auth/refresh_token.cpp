/*
 * Builds and splits refresh tokens: the family id immediately followed by the secret, with no
 * separator. Both parts have fixed lengths computed from the configured byte counts, so parsing
 * splits by position; the stored form keeps the family as it is and only the SHA-256 hex of the
 * secret.
 */
#include "auth/refresh_token.h"

#include "auth/token_codec.h"
#include "core/limits.h"

namespace lyravine::auth {
namespace {

// Unpadded base64url length of `bytes` bytes.
constexpr std::size_t EncodedLength(std::size_t bytes) { return (bytes * 4 + 2) / 3; }

// E.g. 16 bytes encode to (16 * 4 + 2) / 3 = 22 characters.
constexpr std::size_t kFamilyLength = EncodedLength(limits::kRefreshFamilyBytes);
constexpr std::size_t kSecretLength = EncodedLength(limits::kRefreshTokenBytes);

}  // namespace

std::string NewRefreshFamilyId() { return RandomToken(limits::kRefreshFamilyBytes); }

IssuedRefreshToken IssueRefreshToken(const std::string& family) {
  const std::string secret = RandomToken(limits::kRefreshTokenBytes);
  // The client receives the raw secret; only its hash goes into parts, for storage.
  return IssuedRefreshToken{family + secret, RefreshToken{family, Sha256Hex(secret)}};
}

std::optional<RefreshToken> ParseRefreshToken(std::string_view token) {
  if (token.size() != kFamilyLength + kSecretLength) return std::nullopt;
  const std::string_view family = token.substr(0, kFamilyLength);
  const std::string_view secret = token.substr(kFamilyLength);
  // Decoding only validates the alphabet and length; the hash is taken over the encoded secret
  // text, as in IssueRefreshToken.
  if (!Base64UrlDecode(family) || !Base64UrlDecode(secret)) return std::nullopt;
  return RefreshToken{std::string(family), Sha256Hex(secret)};
}

}  // namespace lyravine::auth
