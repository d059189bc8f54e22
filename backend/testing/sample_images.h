// The smallest well-formed headers of the picture formats the image check accepts, for tests.
// They hold no pixel data: the check reads only the header.
#pragma once

#include <initializer_list>
#include <string>

namespace lyravine::testing {

inline std::string ByteString(std::initializer_list<int> bytes) {
  std::string out;
  for (int byte : bytes) out += static_cast<char>(byte);
  return out;
}

// A JPEG of 3 x 2 pixels: SOI, a JFIF segment, then the frame header.
inline std::string SampleJpeg() {
  return ByteString({0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10}) + "JFIF" +
         ByteString({0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00}) +
         ByteString({0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x02, 0x00, 0x03, 0x03, 0x01,
                     0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0xFF, 0xD9});
}

// A PNG of 4 x 5 pixels: the signature and the header chunk.
inline std::string SamplePng() {
  return ByteString({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13}) + "IHDR" +
         ByteString({0, 0, 0, 4, 0, 0, 0, 5, 8, 6, 0, 0, 0, 0x12, 0x34, 0x56, 0x78});
}

// A GIF of 3 x 2 pixels: the signature and the logical screen.
inline std::string SampleGif() { return "GIF89a" + ByteString({3, 0, 2, 0, 0, 0, 0, 0x3B}); }

// An extended WebP of 640 x 480 pixels: the RIFF header and the VP8X chunk.
inline std::string SampleWebp() {
  return "RIFF" + ByteString({22, 0, 0, 0}) + "WEBPVP8X" +
         ByteString({10, 0, 0, 0, 0, 0, 0, 0, 0x7F, 0x02, 0x00, 0xDF, 0x01, 0x00});
}

}  // namespace lyravine::testing
