// The audio the relay carries: 16-bit little-endian mono PCM at 16 kHz, in frames of whole
// samples. What a client sends is bare PCM; what the relay forwards names the speaker first,
// by uid, since numeric voice ids may collide.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/status.h"

namespace lyravine::voice {

inline constexpr int kSampleRate = 16000;

// A frame a client may send: invalid-argument when empty or not whole 16-bit samples,
// resource-exhausted when longer than limits::kMaxVoiceFrameBytes.
Status CheckAudioFrame(std::size_t bytes);

// The frame as listeners receive it: one byte holding the uid's length (a uid is at most 255
// bytes), the uid, the speaker's frame number as 4 bytes little-endian (consecutive for the
// frames the relay forwarded; a gap means frames were dropped), then the PCM unchanged.
std::string EncodeSpeakerFrame(std::string_view uid, uint32_t sequence, std::string_view pcm);

// The loudness of PCM as a level from 0 to 100: its RMS in dBFS mapped linearly from -60 dBFS
// (0, silence and below) to 0 dBFS (100). Speech usually lands between 30 and 70.
int AudioLevel(std::string_view pcm);

// Paces one sender: limits::kVoiceFramesPerSecond sustained with a burst of
// limits::kVoiceFrameBurst (a token bucket that starts full).
class FrameRateLimit {
 public:
  using Clock = std::chrono::steady_clock;

  explicit FrameRateLimit(Clock::time_point now);

  // Takes one frame arriving at `now`; false when the sender is over the limit.
  bool Take(Clock::time_point now);

 private:
  double tokens_;
  Clock::time_point last_;
};

}  // namespace lyravine::voice
