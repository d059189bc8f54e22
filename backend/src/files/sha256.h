// SHA-256 over data that arrives in pieces, so that large objects are hashed while streaming.
#pragma once

#include <array>
#include <cstdint>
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
  void Compress(const uint8_t* block);

  std::array<uint32_t, 8> state_;
  std::array<uint8_t, 64> block_{};
  std::size_t block_size_ = 0;
  uint64_t total_bytes_ = 0;
};

// The hex digest of `data`.
std::string Sha256Hex(std::string_view data);

}  // namespace lyravine::files
