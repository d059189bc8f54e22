/*
 * Pins the exact WAV bytes for a three-sample input and checks preview cutting on a long song and
 * a short one.
 */
#include "catalogue/demo_media/wav_file.h"

#include <gtest/gtest.h>

#include <vector>

namespace lyravine::catalogue {
namespace {

constexpr int kWavRate = 22050;

TEST(WavFileTest, HeaderDescribesMono16BitPcm) {
  // Covers a positive, a negative and a two-byte value, so byte order and sign encoding both show
  // in the output.
  const std::vector<int16_t> samples = {1, -2, 0x1234};
  const std::string wav = EncodeWav(samples, kWavRate);
  const std::string expected_header(
      "RIFF\x2a\x00\x00\x00WAVEfmt "
      "\x10\x00\x00\x00\x01\x00\x01\x00"  // chunk size 16, PCM, one channel
      "\x22\x56\x00\x00\x44\xac\x00\x00"  // 22,050 samples and 44,100 bytes per second
      "\x02\x00\x10\x00"                  // two bytes per frame, 16 bits
      "data\x06\x00\x00\x00",
      44);
  ASSERT_EQ(wav.size(), 44u + 6u);
  EXPECT_EQ(wav.substr(0, 44), expected_header);
  EXPECT_EQ(wav.substr(44), std::string("\x01\x00\xfe\xff\x34\x12", 6));
}

TEST(WavFileTest, PreviewIsTheFirstTwentySecondsOrTheWholeSong) {
  // A 47-second song, longer than the preview, is cut to 20 × 22,050 = 441,000 samples.
  const std::vector<int16_t> long_song(static_cast<std::size_t>(kWavRate) * 47, 7);
  const std::span<const int16_t> preview = PreviewSamples(long_song, kWavRate);
  EXPECT_EQ(preview.size(), static_cast<std::size_t>(kWavRate) * 20);
  // The same data pointer shows the preview views the song rather than copying it.
  EXPECT_EQ(preview.data(), long_song.data());
  // 44 + 2 × 441,000 = 882,044 bytes.
  EXPECT_EQ(EncodeWav(preview, kWavRate).size(), 44u + 2u * kWavRate * 20);

  // A 12-second song is shorter than the preview and is returned whole.
  const std::vector<int16_t> short_song(static_cast<std::size_t>(kWavRate) * 12, 7);
  EXPECT_EQ(PreviewSamples(short_song, kWavRate).size(), short_song.size());
}

}  // namespace
}  // namespace lyravine::catalogue
