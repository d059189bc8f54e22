// Password hashing with argon2id. Each hash costs tens of milliseconds on purpose; callers run
// it off the io threads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/status.h"

namespace lyravine::auth {

struct PasswordHashCost {
  uint32_t memory_mib = 19;
  uint32_t passes = 2;
};

// ok for a password of at least 6 characters (code points) and at most 4 KiB;
// "auth/weak-password" otherwise.
Status CheckPasswordStrength(std::string_view password);

class PasswordHasher {
 public:
  // Precomputes one hash so that VerifyNothing costs what a real check costs.
  explicit PasswordHasher(PasswordHashCost cost);

  // The encoded hash (algorithm, parameters, salt and digest in one string); internal when the
  // memory for hashing cannot be had.
  Result<std::string> Hash(std::string_view password) const;
  // True when `password` matches `encoded`, a value Hash returned (with any cost).
  bool Verify(std::string_view encoded, std::string_view password) const;
  // Spends the time of one Verify and returns false: a sign-in for an unknown e-mail must take
  // as long as one with a wrong password, or timing would reveal which e-mails have accounts.
  bool VerifyNothing(std::string_view password) const;

 private:
  unsigned long long ops_limit_;
  std::size_t mem_limit_;
  std::string decoy_hash_;
};

}  // namespace lyravine::auth
