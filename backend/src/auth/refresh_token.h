// Refresh tokens: the id of the sign-in's family followed by the token's own secret, both
// random and base64url. The family ties together every token rotated from one sign-in, so that
// the reuse of a rotated token can end them all; the store keeps only the secret's SHA-256.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lyravine::auth {

struct RefreshToken {
  std::string family;       // the family's id, usable as a document id
  std::string secret_hash;  // SHA-256 of the token's secret, lower-case hex
};

struct IssuedRefreshToken {
  std::string token;  // what the client holds
  RefreshToken parts;
};

// The id of a new family: one sign-in.
std::string NewRefreshFamilyId();
// A new token of `family`.
IssuedRefreshToken IssueRefreshToken(const std::string& family);
// The parts of a token IssueRefreshToken made; nullopt for anything else.
std::optional<RefreshToken> ParseRefreshToken(std::string_view token);

}  // namespace lyravine::auth
