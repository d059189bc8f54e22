/*
 * Builds a canonical 44-byte RIFF/WAVE header for mono 16-bit PCM and appends the samples, all
 * little-endian. It also cuts the preview as a view over the song's own samples. Header sizes
 * derive from the constants here, so a change in channels or bit depth flows into the byte rate,
 * block align and RIFF size.
 */
#include "catalogue/demo_media/wav_file.h"

#include <algorithm>

#include "core/limits.h"

namespace lyravine::catalogue {
namespace {

constexpr uint32_t kFormatChunkBytes = 16;
constexpr uint16_t kPcmFormat = 1;
constexpr uint16_t kChannels = 1;
constexpr uint16_t kBitsPerSample = 16;
constexpr uint32_t kBytesPerSample = kBitsPerSample / 8;
// The RIFF size counts everything after its own field: "WAVE", the format chunk and the data
// chunk's header.
constexpr uint32_t kRiffOverheadBytes = 4 + (8 + kFormatChunkBytes) + 8;

void PutLittleEndian(std::string& out, uint32_t value, int bytes) {
  // Writes the least significant byte first, e.g. 44,100 as 44 AC 00 00.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

}  // namespace

std::string EncodeWav(std::span<const int16_t> samples, int sample_rate) {
  const auto data_bytes = static_cast<uint32_t>(samples.size() * kBytesPerSample);
  const auto rate = static_cast<uint32_t>(sample_rate);
  std::string out;
  // Reserves the exact final size: 36 + 8 header bytes plus the data.
  out.reserve(kRiffOverheadBytes + 8 + data_bytes);
  out += "RIFF";
  PutLittleEndian(out, kRiffOverheadBytes + data_bytes, 4);
  out += "WAVEfmt ";
  PutLittleEndian(out, kFormatChunkBytes, 4);
  PutLittleEndian(out, kPcmFormat, 2);
  PutLittleEndian(out, kChannels, 2);
  PutLittleEndian(out, rate, 4);
  // The byte rate: for example, 22,050 × 1 × 2 = 44,100 bytes per second.
  PutLittleEndian(out, rate * kChannels * kBytesPerSample, 4);
  PutLittleEndian(out, kChannels * kBytesPerSample, 2);
  PutLittleEndian(out, kBitsPerSample, 2);
  out += "data";
  PutLittleEndian(out, data_bytes, 4);
  // Casting to uint16_t keeps the two's-complement bits, so −2 is written as bytes FE FF.
  for (const int16_t sample : samples) PutLittleEndian(out, static_cast<uint16_t>(sample), 2);
  return out;
}

std::span<const int16_t> PreviewSamples(std::span<const int16_t> samples, int sample_rate) {
  const std::size_t preview =
      static_cast<std::size_t>(sample_rate) * static_cast<std::size_t>(limits::kPreviewSeconds);
  // Returns a view over the caller's storage, not a copy, so it is only usable while `samples`
  // lives.
  return samples.first(std::min(samples.size(), preview));
}

}  // namespace lyravine::catalogue
