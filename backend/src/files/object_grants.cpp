/*
 * Signs and checks download grants with libsodium's crypto_auth MAC under the signer's key. Issue
 * and Verify both build the signed text with SignedText from the uid, the expiry string and the
 * path. A grant therefore checks only against the exact path and expiry text it was issued with.
 * The path is never carried in the grant; it comes from the request instead.
 */
#include "files/object_grants.h"

#include <charconv>
#include <optional>

#include "auth/token_codec.h"
#include "core/clock.h"

namespace lyravine::files {
namespace {

// What the signature covers; the leading label keeps it apart from anything else signed with
// a key derived from the same secret.
std::string SignedText(std::string_view uid, std::string_view path, std::string_view expiry) {
  std::string text = "lyravine object grant\n";
  text.append(uid).append("\n").append(expiry).append("\n").append(path);
  return text;
}

Status Refused(std::string_view why) {
  return Status(Code::kPermissionDenied,
                "this address's grant " + std::string(why) + "; ask for a new address");
}

std::optional<int64_t> ParseSeconds(std::string_view text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars alone would accept a numeric prefix; requiring it to stop at the text's end turns
  // "12x" into nullopt, as it does empty text and non-digits such as "soon".
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::string GrantSigner::Issue(std::string_view uid, std::string_view path,
                               int64_t expires_at) const {
  auth::EnsureSodium();
  const std::string expiry = std::to_string(expires_at);
  const std::string text = SignedText(uid, path, expiry);
  std::array<unsigned char, crypto_auth_BYTES> mac{};
  crypto_auth(mac.data(), reinterpret_cast<const unsigned char*>(text.data()), text.size(),
              key_.data());
  return std::string(uid) + "." + expiry + "." +
         auth::Base64UrlEncode(
             std::string_view(reinterpret_cast<const char*>(mac.data()), mac.size()));
}

Result<std::string> GrantSigner::Verify(std::string_view grant, std::string_view path,
                                        Timestamp now) const {
  const std::size_t first = grant.find('.');
  // With no first dot, second stays npos; "reader1.123" has a first dot but no second. Both, and
  // an empty uid before the first dot, are malformed.
  const std::size_t second = first == std::string_view::npos ? first : grant.find('.', first + 1);
  if (first == 0 || second == std::string_view::npos) return Refused("is malformed");
  const std::string_view uid = grant.substr(0, first);
  const std::string_view expiry = grant.substr(first + 1, second - first - 1);
  const std::optional<std::string> mac = auth::Base64UrlDecode(grant.substr(second + 1));
  const std::optional<int64_t> expires_at = ParseSeconds(expiry);
  if (!mac || mac->size() != crypto_auth_BYTES || !expires_at) return Refused("is malformed");
  auth::EnsureSodium();
  const std::string text = SignedText(uid, path, expiry);
  if (crypto_auth_verify(reinterpret_cast<const unsigned char*>(mac->data()),
                         reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                         key_.data()) != 0) {
    return Refused("does not open this object");
  }
  // The MAC is checked before the expiry, so a forged grant is never told it expired. Expiry is
  // exclusive: a grant to second 3,600 opens through second 3,599 and is refused from 3,600 on.
  if (now.micros / kMicrosPerSecond >= *expires_at) return Refused("has expired");
  return std::string(uid);
}

}  // namespace lyravine::files
