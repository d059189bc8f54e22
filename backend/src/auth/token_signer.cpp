/*
 * Signs and checks ID tokens as JWTs with Ed25519, and keeps the signing key in a file.
 * OpenOrCreate loads the secret key from the keys directory or generates and stores one, then
 * takes the public key from the secret; Ephemeral makes an in-memory pair. Sign encodes a fixed
 * header and the claims as JSON and signs header.payload; Verify splits and decodes the token,
 * checks the header and signature, parses the claims, and checks expiry last. DeriveKey turns the
 * secret key into further 32-byte keys, one per context label.
 */
#include "auth/token_signer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "auth/auth_error.h"
#include "auth/token_codec.h"
#include "core/clock.h"

namespace lyravine::auth {
namespace {

constexpr std::string_view kKeyFileName = "id_token.ed25519";
// Verify compares the decoded header with this exact text, so only tokens carrying Sign's header
// pass.
constexpr std::string_view kHeader = R"({"alg":"EdDSA","typ":"JWT"})";

Status IoError(const std::string& what, const std::filesystem::path& path) {
  return Internal(what + " " + path.string() + ": " + std::strerror(errno));
}

Status WriteAll(int fd, const unsigned char* data, std::size_t size,
                const std::filesystem::path& path) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    // An interrupted write is retried; a short write advances past what was written, and a zero
    // return counts as failure so the loop cannot spin.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return IoError("cannot write", path);
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return Status::Ok();
}

// Creates the key file; O_EXCL so that two processes starting at once never overwrite each
// other's key, and fsync (file and directory) so that a key once used survives a power cut.
Status CreateKeyFile(const std::filesystem::path& path, const unsigned char* key,
                     std::size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return IoError("cannot create", path);
  Status status = WriteAll(fd, key, size, path);
  // The sync runs only after a complete write, and the descriptor is closed on every path.
  if (status.ok() && ::fsync(fd) != 0) status = IoError("cannot sync", path);
  ::close(fd);
  if (!status.ok()) return status;
  // Syncing the directory makes the new entry durable; if the directory cannot be opened, the key
  // file itself is already written and synced.
  const int dir = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return Status::Ok();
}

Status ReadKeyFile(const std::filesystem::path& path, unsigned char* key, std::size_t size) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return IoError("cannot open", path);
  struct stat info {};
  Status status;
  if (::fstat(fd, &info) != 0) {
    status = IoError("cannot stat", path);
  } else if ((info.st_mode & 077) != 0) {
    // A signing key others can read lets them mint tokens for any account.
    status = FailedPrecondition(path.string() + " is readable by others; chmod 600 it");
  } else if (info.st_size != static_cast<off_t>(size) ||
             ::read(fd, key, size) != static_cast<ssize_t>(size)) {
    status = FailedPrecondition(path.string() + " is not a signing key");
  }
  ::close(fd);
  return status;
}

Result<IdTokenClaims> ParseClaims(std::string_view payload) {
  // With exceptions off, bad JSON yields a discarded value, which is_object rejects.
  const nlohmann::json json = nlohmann::json::parse(payload, nullptr, false);
  if (!json.is_object()) return InvalidIdToken("the token's payload is not a JSON object");
  IdTokenClaims claims;
  const auto string_at = [&](const char* key, std::string& out) {
    const auto found = json.find(key);
    if (found == json.end() || !found->is_string()) return false;
    out = found->get<std::string>();
    return true;
  };
  const auto integer_at = [&](const char* key, int64_t& out) {
    const auto found = json.find(key);
    // is_number_integer accepts signed and unsigned JSON integers but not a float such as 1.0.
    if (found == json.end() || !found->is_number_integer()) return false;
    out = found->get<int64_t>();
    return true;
  };
  const auto verified = json.find("email_verified");
  // Every claim is required with its exact JSON type; extra keys are ignored.
  if (!string_at("sub", claims.uid) || !string_at("email", claims.email) ||
      verified == json.end() || !verified->is_boolean() || !integer_at("iat", claims.issued_at) ||
      !integer_at("exp", claims.expires_at) || !integer_at("auth_time", claims.auth_time)) {
    return InvalidIdToken("the token's payload lacks a claim");
  }
  claims.email_verified = verified->get<bool>();
  return claims;
}

}  // namespace

Result<TokenSigner> TokenSigner::OpenOrCreate(const std::filesystem::path& keys_dir) {
  EnsureSodium();
  std::error_code error;
  std::filesystem::create_directories(keys_dir, error);
  if (error) return Internal("cannot create " + keys_dir.string() + ": " + error.message());
  ::chmod(keys_dir.c_str(), 0700);
  const std::filesystem::path path = keys_dir / kKeyFileName;
  TokenSigner signer;
  // If the check itself fails, exists returns false and the create branch runs, where O_EXCL
  // refuses a file that is in fact there.
  if (std::filesystem::exists(path, error)) {
    LV_RETURN_IF_ERROR(ReadKeyFile(path, signer.secret_key_.data(), signer.secret_key_.size()));
  } else {
    crypto_sign_keypair(signer.public_key_.data(), signer.secret_key_.data());
    LV_RETURN_IF_ERROR(CreateKeyFile(path, signer.secret_key_.data(), signer.secret_key_.size()));
  }
  // The secret key holds the public key too, so only the secret is stored; this line sets the
  // public key for both branches.
  crypto_sign_ed25519_sk_to_pk(signer.public_key_.data(), signer.secret_key_.data());
  return signer;
}

TokenSigner TokenSigner::Ephemeral() {
  EnsureSodium();
  TokenSigner signer;
  crypto_sign_keypair(signer.public_key_.data(), signer.secret_key_.data());
  return signer;
}

std::string TokenSigner::Sign(const IdTokenClaims& claims) const {
  const nlohmann::json payload = {{"sub", claims.uid},
                                  {"email", claims.email},
                                  {"email_verified", claims.email_verified},
                                  {"iat", claims.issued_at},
                                  {"exp", claims.expires_at},
                                  {"auth_time", claims.auth_time}};
  // The signature covers the exact encoded text header.payload, so Verify checks the bytes it
  // receives rather than a re-serialisation of the claims.
  std::string token = Base64UrlEncode(kHeader) + "." + Base64UrlEncode(payload.dump());
  unsigned char signature[crypto_sign_BYTES];
  crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(token.data()),
                       token.size(), secret_key_.data());
  token += ".";
  token += Base64UrlEncode(std::string_view(reinterpret_cast<char*>(signature), sizeof(signature)));
  return token;
}

Result<IdTokenClaims> TokenSigner::Verify(std::string_view token, Timestamp now) const {
  const std::size_t first = token.find('.');
  const std::size_t second = first == token.npos ? token.npos : token.find('.', first + 1);
  // Exactly two dots are required: "a.b.c" gives first 1 and second 3, while "a.b" and "a.b.c.d"
  // are refused.
  if (second == token.npos || token.find('.', second + 1) != token.npos) {
    return InvalidIdToken("the token is not header.payload.signature");
  }
  const std::string_view signed_part = token.substr(0, second);
  const std::optional<std::string> header = Base64UrlDecode(token.substr(0, first));
  const std::optional<std::string> payload =
      Base64UrlDecode(token.substr(first + 1, second - first - 1));
  const std::optional<std::string> signature = Base64UrlDecode(token.substr(second + 1));
  // The signature must decode to exactly crypto_sign_BYTES (64) bytes before it is checked.
  if (!header || !payload || !signature || *header != kHeader ||
      signature->size() != crypto_sign_BYTES) {
    return InvalidIdToken("the token is malformed");
  }
  // The signature is checked before the payload is parsed, so the JSON of an unsigned token is
  // never interpreted.
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature->data()),
                                  reinterpret_cast<const unsigned char*>(signed_part.data()),
                                  signed_part.size(), public_key_.data()) != 0) {
    return InvalidIdToken("the token's signature does not match");
  }
  LV_ASSIGN_OR_RETURN(IdTokenClaims claims, ParseClaims(*payload));
  // Compared in whole seconds, and a token is expired from its exp second on, e.g. exp 1000 fails
  // at now 1000.0 s.
  if (now.micros / kMicrosPerSecond >= claims.expires_at) {
    return UserTokenExpired("the ID token has expired; refresh it");
  }
  return claims;
}

std::array<unsigned char, 32> TokenSigner::DeriveKey(std::string_view context) const {
  static_assert(crypto_kdf_KEYBYTES == 32 && crypto_kdf_CONTEXTBYTES == 8);
  std::array<char, crypto_kdf_CONTEXTBYTES> label{};
  // The context is cut or zero-padded to 8 bytes, e.g. "session" gets one NUL, so contexts that
  // share their first 8 characters derive the same key.
  std::copy_n(context.begin(), std::min(context.size(), label.size()), label.begin());
  std::array<unsigned char, 32> key{};
  // The first 32 bytes of an Ed25519 secret key are its seed, the secret it is made from.
  crypto_kdf_derive_from_key(key.data(), key.size(), 1, label.data(), secret_key_.data());
  return key;
}

}  // namespace lyravine::auth
