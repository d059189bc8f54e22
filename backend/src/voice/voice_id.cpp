#include "voice/voice_id.h"

#include <cstdint>
#include <cstdlib>
#include <optional>

#include "core/utf8.h"

namespace lyravine::voice {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kFirstSupplementary = 0x10000;
constexpr int kIdModulus = 10000;

// One step of the hash, wrapped as a 32-bit two's complement integer.
int32_t Step(int32_t h, char16_t unit) {
  const uint32_t next = static_cast<uint32_t>(h) * 31U + unit;
  return static_cast<int32_t>(next);
}

}  // namespace

int VoiceUserId(std::string_view uid) {
  int32_t h = 0;
  for (std::size_t i = 0; i < uid.size();) {
    const char32_t point = NextCodePoint(uid, i).value_or(kReplacement);
    if (point < kFirstSupplementary) {
      h = Step(h, static_cast<char16_t>(point));
      continue;
    }
    // A code point beyond the basic plane is two UTF-16 units, a surrogate pair.
    const char32_t offset = point - kFirstSupplementary;
    h = Step(h, static_cast<char16_t>(0xD800 + (offset >> 10)));
    h = Step(h, static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
  }
  const int id = std::abs(h % kIdModulus);
  return id == 0 ? 1 : id;
}

}  // namespace lyravine::voice
