/*
 * Checks InspectImage against two tables: well-formed pictures of every accepted format, whose
 * format, width and height must come back exactly, and inputs it must refuse. Every refusal must
 * be invalid-argument with a message beginning "Bad image data". The sample pictures come from the
 * sample_images.h helpers. Hand-built byte strings cover header variants and damaged headers.
 */
#include "services/image_format.h"

#include <gtest/gtest.h>

#include "sample_images.h"

namespace lyravine::services {
namespace {

using testing::ByteString;

TEST(ImageFormatTest, ReadsFormatAndSizeOfEachKind) {
  // Each case pairs the input bytes with the format and size InspectImage must report for them.
  struct Case {
    std::string name;
    std::string bytes;
    ImageFormat format;
    uint32_t width;
    uint32_t height;
  };
  // Shared RIFF head for the two hand-built WebP cases, so each case only appends its own chunk
  // after it.
  const std::string riff = "RIFF" + ByteString({30, 0, 0, 0}) + "WEBP";
  const std::vector<Case> cases = {
      {"jpeg", testing::SampleJpeg(), ImageFormat::kJpeg, 3, 2},
      // Fill bytes and a restart marker before the frame header are allowed.
      {"jpeg fill", ByteString({0xFF, 0xD8, 0xFF, 0xFF, 0xD0, 0xFF, 0xC2, 0, 11, 8, 0, 7, 1, 0}),
       ImageFormat::kJpeg, 256, 7},
      {"png", testing::SamplePng(), ImageFormat::kPng, 4, 5},
      {"gif87a", "GIF87a" + ByteString({0x2C, 1, 1, 0}), ImageFormat::kGif, 300, 1},
      {"gif89a", testing::SampleGif(), ImageFormat::kGif, 3, 2},
      {"webp vp8x", testing::SampleWebp(), ImageFormat::kWebp, 640, 480},
      {"webp lossy",
       riff + "VP8 " + ByteString({0, 0, 0, 0, 0, 0, 0, 0x9D, 0x01, 0x2A, 0x10, 0x00, 0x20, 0x00}),
       ImageFormat::kWebp, 16, 32},
      // 14 bits of width - 1 (= 9) then 14 bits of height - 1 (= 4).
      {"webp lossless",
       riff + "VP8L" + ByteString({0, 0, 0, 0, 0x2F, 0x09, 0x00, 0x01, 0x00, 0, 0, 0, 0, 0}),
       ImageFormat::kWebp, 10, 5},
  };
  for (const Case& c : cases) {
    // All cases run inside one test, so the trace names the case that failed.
    SCOPED_TRACE(c.name);
    Result<ImageInfo> info = InspectImage(c.bytes);
    // ASSERT ends this iteration before info is dereferenced when inspection failed, and prints
    // the status it returned.
    ASSERT_TRUE(info.ok()) << info.status().ToString();
    EXPECT_EQ(info->format, c.format);
    EXPECT_EQ(info->width, c.width);
    EXPECT_EQ(info->height, c.height);
  }
}

// Each input must be refused with invalid-argument, not with some other error code.
TEST(ImageFormatTest, RefusesWhatIsNotAWellFormedPicture) {
  const std::string jpeg = testing::SampleJpeg();
  const std::string png = testing::SamplePng();
  // The cases cover other formats, headers cut at several points, zero sizes, a RIFF form that is
  // not WebP and a WebP chunk of unknown type.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"empty", ""},
      {"text", "hello, this is not a picture"},
      {"svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"},
      {"pdf", "%PDF-1.7\n"},
      {"bmp", "BM" + std::string(60, '\0')},
      {"jpeg signature only", jpeg.substr(0, 3)},
      {"jpeg cut before the frame", jpeg.substr(0, 22)},
      {"jpeg scan before the frame", ByteString({0xFF, 0xD8, 0xFF, 0xDA, 0, 2})},
      {"jpeg zero length", ByteString({0xFF, 0xD8, 0xFF, 0xE0, 0, 0, 0, 0})},
      {"jpeg zero width", ByteString({0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8, 0, 2, 0, 0})},
      {"png signature only", png.substr(0, 8)},
      {"png without header chunk", png.substr(0, 12) + "IDAT" + png.substr(16)},
      {"png zero height", png.substr(0, 20) + ByteString({0, 0, 0, 0})},
      {"gif cut", "GIF89a" + ByteString({3, 0})},
      {"gif zero size", "GIF89a" + ByteString({0, 0, 0, 0})},
      {"riff audio", "RIFF" + ByteString({30, 0, 0, 0}) + "WAVE" + std::string(20, '\0')},
      {"webp cut", testing::SampleWebp().substr(0, 20)},
      {"webp unknown chunk",
       "RIFF" + ByteString({30, 0, 0, 0}) + "WEBPABCD" + std::string(14, 'x')},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    Result<ImageInfo> info = InspectImage(bytes);
    ASSERT_FALSE(info.ok());
    EXPECT_EQ(info.status().code(), Code::kInvalidArgument);
    // The prefix is checked, not the whole message, so each refusal can add its own detail after
    // it.
    EXPECT_TRUE(info.status().message().starts_with("Bad image data")) << info.status().message();
  }
}

}  // namespace
}  // namespace lyravine::services
