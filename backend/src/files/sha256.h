// SHA-256 over data that arrives in pieces, so that large objects are hashed while streaming.
#pragma once

#include <sodium.h>

#include <string>
#include <string_view>

namespace lyravine::files {

class Sha256 {
 public:
  Sha256();

  void Update(std::string_view data);
  // The digest as 64 lowercase hex digits. The hasher must not be used afterwards.
  std::string FinishHex();

 private:
  crypto_hash_sha256_state state_;
};

// The hex digest of `data`.
std::string Sha256Hex(std::string_view data);

}  // namespace lyravine::files
