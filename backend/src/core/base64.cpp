/*
 * Encodes and decodes standard padded base64. A reverse table, built at compile time from the
 * alphabet, maps each byte to its 6-bit value or to -1; the decoder relies on it to refuse any
 * stray character. Encoding packs three bytes into 24 bits and emits four characters, and decoding
 * reverses this one group of four at a time.
 */
#include "core/base64.h"

#include <array>
#include <cstdint>

namespace lyravine {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every entry starts at -1, so '=' and any other byte outside the alphabet read as invalid.
constexpr std::array<int8_t, 256> MakeReverse() {
  std::array<int8_t, 256> table{};
  for (auto& entry : table) entry = -1;
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  }
  return table;
}
constexpr std::array<int8_t, 256> kReverse = MakeReverse();

}  // namespace

std::string Base64Encode(std::string_view data) {
  std::string out;
  // Four characters are needed per started group of three bytes: 5 bytes give (5+2)/3*4 = 8.
  out.reserve((data.size() + 2) / 3 * 4);
  std::size_t i = 0;
  // `i + 2 < size` stops before an incomplete group, and the 1 or 2 bytes left over are handled
  // after the loop.
  for (; i + 2 < data.size(); i += 3) {
    const uint32_t n = (static_cast<unsigned char>(data[i]) << 16) |
                       (static_cast<unsigned char>(data[i + 1]) << 8) |
                       static_cast<unsigned char>(data[i + 2]);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  const std::size_t rest = data.size() - i;
  // One leftover byte gives two characters and "=="; two leftover bytes give three characters and
  // "=". For "M" (0x4D), n is 0x4D0000, which encodes as "TQ==".
  if (rest > 0) {
    uint32_t n = static_cast<unsigned char>(data[i]) << 16;
    if (rest == 2) n |= static_cast<unsigned char>(data[i + 1]) << 8;
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  // At most the last two characters are counted as padding. An '=' anywhere else fails the
  // alphabet lookup below.
  if (!text.empty() && text.back() == '=') ++padding;
  if (text.size() > 1 && text[text.size() - 2] == '=') ++padding;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    uint32_t n = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      const std::size_t at = i + j;
      // Padding positions must hold '=' and shift in zero bits; since padding is at most 2, only
      // the last group has any.
      const bool is_padding = at >= text.size() - padding;
      if (is_padding) {
        if (text[at] != '=') return std::nullopt;
        n <<= 6;
        continue;
      }
      const int8_t v = kReverse[static_cast<unsigned char>(text[at])];
      if (v < 0) return std::nullopt;
      n = (n << 6) | static_cast<uint32_t>(v);
    }
    out += static_cast<char>((n >> 16) & 0xFF);
    // Only the last group loses bytes to padding: one '=' keeps two bytes and two '=' keep one.
    if (i + 4 < text.size() || padding < 2) out += static_cast<char>((n >> 8) & 0xFF);
    if (i + 4 < text.size() || padding < 1) out += static_cast<char>(n & 0xFF);
  }
  return out;
}

}  // namespace lyravine
