/*
 * Handles raw voice audio. It checks the size of a client's frame, builds the forwarded frame with
 * its speaker header, turns PCM into a 0–100 loudness level, and runs a per-sender token bucket
 * that refills with elapsed time.
 */
#include "voice/audio_frames.h"

#include <algorithm>
#include <cmath>

#include "core/limits.h"

namespace lyravine::voice {
namespace {

// This is the magnitude of the lowest 16-bit sample, so an RMS at full scale maps to 1.0.
constexpr double kFullScale = 32768.0;
constexpr double kSilentDbfs = -60.0;
constexpr double kMaxLevel = 100.0;

}  // namespace

// Size is checked before shape, so an oversized odd length reports resource-exhausted.
Status CheckAudioFrame(std::size_t bytes) {
  if (bytes > limits::kMaxVoiceFrameBytes) {
    return Status(
        Code::kResourceExhausted,
        "an audio frame holds at most " + std::to_string(limits::kMaxVoiceFrameBytes) + " bytes");
  }
  if (bytes == 0 || bytes % 2 != 0) {
    return InvalidArgument("an audio frame holds whole 16-bit samples");
  }
  return Status::Ok();
}

std::string EncodeSpeakerFrame(std::string_view uid, uint32_t sequence, std::string_view pcm) {
  std::string frame;
  frame.reserve(1 + uid.size() + 4 + pcm.size());
  // The cast keeps only the low 8 bits of the uid's length. Uids longer than 255 bytes would
  // corrupt the frame.
  frame.push_back(static_cast<char>(static_cast<uint8_t>(uid.size())));
  frame.append(uid);
  // Sequence 0x01020304 is written as 04 03 02 01.
  for (int shift = 0; shift < 32; shift += 8) {
    frame.push_back(static_cast<char>((sequence >> shift) & 0xFF));
  }
  frame.append(pcm);
  return frame;
}

int AudioLevel(std::string_view pcm) {
  // A trailing odd byte is ignored.
  const std::size_t samples = pcm.size() / 2;
  if (samples == 0) return 0;
  double sum = 0;
  for (std::size_t i = 0; i < samples; ++i) {
    const auto low = static_cast<uint8_t>(pcm[2 * i]);
    const auto high = static_cast<uint8_t>(pcm[2 * i + 1]);
    const auto sample = static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
    sum += static_cast<double>(sample) * sample;
  }
  const double rms = std::sqrt(sum / static_cast<double>(samples)) / kFullScale;
  // An all-zero frame returns here, before log10 of zero.
  if (rms <= 0) return 0;
  const double dbfs = 20.0 * std::log10(rms);
  // For an RMS of 3277/32768 ≈ 0.1, dBFS is -20, so the level is (−20 + 60) × 100 / 60 ≈ 66.7,
  // which rounds to 67.
  const double level = (dbfs - kSilentDbfs) * kMaxLevel / -kSilentDbfs;
  return static_cast<int>(std::lround(std::clamp(level, 0.0, kMaxLevel)));
}

FrameRateLimit::FrameRateLimit(Clock::time_point now)
    : tokens_(limits::kVoiceFrameBurst), last_(now) {}

bool FrameRateLimit::Take(Clock::time_point now) {
  const double elapsed = std::chrono::duration<double>(now - last_).count();
  // last_ moves even when the frame is refused, so time is counted once.
  last_ = now;
  tokens_ =
      std::min<double>(limits::kVoiceFrameBurst, tokens_ + elapsed * limits::kVoiceFramesPerSecond);
  // A refused frame takes no token.
  if (tokens_ < 1) return false;
  tokens_ -= 1;
  return true;
}

}  // namespace lyravine::voice
