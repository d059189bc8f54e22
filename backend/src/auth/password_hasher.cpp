/*
 * Hashes and checks passwords with libsodium's argon2id at a memory and pass cost fixed at
 * construction, and applies the password length rules. The constructor hashes a random throwaway
 * value once, so that VerifyNothing can run a full verification against it when no account exists.
 */
#include "auth/password_hasher.h"

#include <sodium.h>

#include "auth/auth_error.h"
#include "auth/token_codec.h"
#include "core/limits.h"

namespace lyravine::auth {
namespace {

constexpr std::size_t kBytesPerMib = std::size_t{1024} * 1024;

std::size_t CountCodePoints(std::string_view text) {
  std::size_t count = 0;
  for (char c : text) {
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "é", two bytes,
    // counts once.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

}  // namespace

Status CheckPasswordStrength(std::string_view password) {
  // The minimum is in code points but the maximum in bytes, which bounds the input handed to the
  // hash.
  if (CountCodePoints(password) < limits::kMinPasswordLength ||
      password.size() > limits::kMaxPasswordBytes) {
    return WeakPassword();
  }
  return Status::Ok();
}

PasswordHasher::PasswordHasher(PasswordHashCost cost)
    : ops_limit_(cost.passes), mem_limit_(std::size_t{cost.memory_mib} * kBytesPerMib) {
  EnsureSodium();
  // The decoy is hashed at the same cost as real passwords, so checking against it takes as long
  // as a real check.
  Result<std::string> decoy = Hash(RandomToken(16));
  if (decoy.ok()) decoy_hash_ = std::move(decoy).value();
}

Result<std::string> PasswordHasher::Hash(std::string_view password) const {
  char encoded[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(encoded, password.data(), password.size(), ops_limit_, mem_limit_,
                            crypto_pwhash_ALG_ARGON2ID13) != 0) {
    return Internal("out of memory while hashing a password");
  }
  return std::string(encoded);
}

bool PasswordHasher::Verify(std::string_view encoded, std::string_view password) const {
  // crypto_pwhash_str_verify needs a NUL-terminated string, which a string_view need not be; the
  // copy supplies it. The cost is read from the encoded string, so hashes made at another cost
  // still verify.
  const std::string terminated(encoded);
  return crypto_pwhash_str_verify(terminated.c_str(), password.data(), password.size()) == 0;
}

bool PasswordHasher::VerifyNothing(std::string_view password) const {
  // The result is discarded; only the time spent matters.
  Verify(decoy_hash_, password);
  return false;
}

}  // namespace lyravine::auth
