// Mono 16-bit PCM WAV files, the form of the demo catalogue's audio and of every preview.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace lyravine::catalogue {

// The 44-byte RIFF header and the samples, little-endian, at `sample_rate` samples per second.
std::string EncodeWav(std::span<const int16_t> samples, int sample_rate);

// The first limits::kPreviewSeconds of `samples` (all of them when shorter), as the client cuts
// a song's preview.
std::span<const int16_t> PreviewSamples(std::span<const int16_t> samples, int sample_rate);

}  // namespace lyravine::catalogue
