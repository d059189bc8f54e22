#include "voice/audio_frames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/limits.h"

namespace lyravine::voice {
namespace {

// `samples` 16-bit samples of a square wave of `amplitude`, little-endian.
std::string Square(int samples, int amplitude) {
  std::string pcm;
  for (int i = 0; i < samples; ++i) {
    const auto sample = static_cast<uint16_t>(static_cast<int16_t>(i % 2 ? amplitude : -amplitude));
    pcm.push_back(static_cast<char>(sample & 0xFF));
    pcm.push_back(static_cast<char>(sample >> 8));
  }
  return pcm;
}

TEST(AudioFramesTest, FramesMustBeWholeSamplesWithinTheLimit) {
  struct Case {
    std::size_t bytes;
    Code code;
  };
  const Case cases[] = {
      {640, Code::kOk},
      {limits::kMaxVoiceFrameBytes, Code::kOk},
      {2, Code::kOk},
      {0, Code::kInvalidArgument},
      {641, Code::kInvalidArgument},
      {limits::kMaxVoiceFrameBytes + 2, Code::kResourceExhausted},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckAudioFrame(c.bytes).code(), c.code) << c.bytes;
}

TEST(AudioFramesTest, ForwardedFrameNamesTheSpeakerAndItsNumberBeforeThePcm) {
  const std::string frame = EncodeSpeakerFrame("abc", 0x01020304, std::string("\x10\x20", 2));
  EXPECT_EQ(frame, std::string("\x03"
                               "abc"
                               "\x04\x03\x02\x01\x10\x20",
                               10));
}

TEST(AudioFramesTest, LevelMapsRmsFromMinus60ToZeroDbfs) {
  struct Case {
    int amplitude;
    int level;
  };
  // A square wave's RMS is its amplitude: 32767 is 0 dBFS, 328 about -40 dBFS, 33 about -60.
  const Case cases[] = {{0, 0}, {32767, 100}, {328, 33}, {3277, 67}, {33, 0}, {3, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(AudioLevel(Square(320, c.amplitude)), c.level) << c.amplitude;
}

TEST(AudioFramesTest, RateLimitAllowsTheBurstThenTheSustainedPace) {
  const auto start = FrameRateLimit::Clock::now();
  FrameRateLimit limit(start);
  for (int i = 0; i < limits::kVoiceFrameBurst; ++i) EXPECT_TRUE(limit.Take(start)) << i;
  EXPECT_FALSE(limit.Take(start));
  // A second later the bucket holds the burst again, not a second's worth of frames.
  const auto later = start + std::chrono::seconds(1);
  for (int i = 0; i < limits::kVoiceFrameBurst; ++i) EXPECT_TRUE(limit.Take(later)) << i;
  EXPECT_FALSE(limit.Take(later));
  // A speaker's 20 ms frames never run out, from an empty bucket on.
  auto at = later;
  for (int i = 0; i < 1000; ++i) {
    at += std::chrono::milliseconds(20);
    ASSERT_TRUE(limit.Take(at)) << i;
  }
}

}  // namespace
}  // namespace lyravine::voice
