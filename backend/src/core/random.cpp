/*
 * Draws all randomness from getrandom and shapes it into ids. FillRandom loops until the buffer is
 * full, GenerateAlphanumericId maps accepted bytes onto 62 characters, and GenerateUuidV4 stamps
 * version and variant bits into 16 bytes before hex-formatting them.
 */
#include "core/random.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/limits.h"

namespace lyravine {

void FillRandom(void* data, std::size_t size) {
  auto* bytes = static_cast<unsigned char*>(data);
  while (size > 0) {
    // getrandom may return fewer bytes than asked or fail with EINTR; the loop advances by n and
    // retries until size reaches zero.
    const ssize_t n = getrandom(bytes, size, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      std::perror("getrandom");
      std::abort();
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

std::string GenerateAlphanumericId(std::size_t length) {
  static constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // 62 * 4 = 248: bytes at or above it are rejected so every character is equally likely.
  static constexpr unsigned kAcceptBelow = 248;
  std::string id;
  id.reserve(length);
  unsigned char pool[64];
  while (id.size() < length) {
    FillRandom(pool, sizeof(pool));
    for (unsigned char byte : pool) {
      // Byte 100, for example, is accepted and gives index 100 % 62 = 38, which is 'm'.
      if (byte >= kAcceptBelow) continue;
      id += kAlphabet[byte % kAlphabet.size()];
      if (id.size() == length) break;
    }
  }
  return id;
}

std::string GenerateDocumentId() { return GenerateAlphanumericId(limits::kGeneratedIdLength); }

std::string GenerateUuidV4() {
  std::array<unsigned char, 16> bytes{};
  FillRandom(bytes.data(), bytes.size());
  // Version nibble 4 goes into byte 6 and variant bits 10 into byte 8. Dashes before bytes 4, 6, 8
  // and 10 then give the 8-4-4-4-12 form of 36 characters.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    text += {kHex[bytes[i] >> 4], kHex[bytes[i] & 0xf]};
  }
  return text;
}

}  // namespace lyravine
