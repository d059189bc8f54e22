/*
 * Checks cover rendering by decoding the JPEG back to RGB pixels and comparing sampled pixels with
 * the design's colours. Tolerances allow for lossy compression. A second test checks that the four
 * motifs give four distinct files.
 */
#include "catalogue/demo_media/cover_art.h"

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cstdlib>
#include <vector>

namespace lyravine::catalogue {
namespace {

// Holds decoded pixels row-major, three bytes each, indexed by At(x, y) just as Paint lays them
// out.
struct Decoded {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  Rgb At(int x, int y) const {
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
    return {rgb[at], rgb[at + 1], rgb[at + 2]};
  }
};

// Asks libjpeg for RGB output, then reads one scanline at a time into rows of width × 3 bytes.
Decoded Decode(const std::string& jpeg) {
  jpeg_decompress_struct decoder{};
  jpeg_error_mgr errors{};
  decoder.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&decoder);
  jpeg_mem_src(&decoder, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
  jpeg_read_header(&decoder, TRUE);
  decoder.out_color_space = JCS_RGB;
  jpeg_start_decompress(&decoder);
  Decoded out{static_cast<int>(decoder.output_width), static_cast<int>(decoder.output_height), {}};
  out.rgb.resize(static_cast<std::size_t>(out.width) * out.height * 3);
  while (decoder.output_scanline < decoder.output_height) {
    JSAMPROW row = &out.rgb[static_cast<std::size_t>(decoder.output_scanline) * out.width * 3];
    jpeg_read_scanlines(&decoder, &row, 1);
  }
  jpeg_finish_decompress(&decoder);
  jpeg_destroy_decompress(&decoder);
  return out;
}

// A margin of 12 per channel absorbs JPEG's lossy rounding at quality 88.
void ExpectNear(const Rgb& actual, const Rgb& expected) {
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(actual[c], expected[c], 12) << "channel " << c;
}

TEST(CoverArtTest, SquareJpegWithTheGradientsCornerColours) {
  const CoverDesign design{.from = {200, 40, 90},
                           .to = {20, 60, 180},
                           .ink = {250, 230, 200},
                           .motif = CoverMotif::kSun};
  const std::string jpeg = RenderCoverJpeg(design, 500);
  ASSERT_GT(jpeg.size(), 4u);
  // Checks the two bytes at each end of the data before decoding.
  EXPECT_EQ(jpeg.substr(0, 2), "\xff\xd8");
  EXPECT_EQ(jpeg.substr(jpeg.size() - 2), "\xff\xd9");
  const Decoded decoded = Decode(jpeg);
  EXPECT_EQ(decoded.width, 500);
  EXPECT_EQ(decoded.height, 500);
  // At (2, 2) the gradient's t is about 0.004, and the sun paints nothing there. At (497, 497), y
  // ≈ 0.996 has fmod 0.046 against 0.05, which is not below 0.018, so no ground line falls there
  // and the pixel stays close to `to`.
  ExpectNear(decoded.At(2, 2), design.from);
  ExpectNear(decoded.At(497, 497), design.to);
  // The sun's disc sits in the middle, in the motif's colour.
  ExpectNear(decoded.At(250, 250), design.ink);
}

// Compares the encoded bytes themselves, with the same colours for every cover, so only the motif
// differs between them.
TEST(CoverArtTest, EachMotifDrawsADifferentPicture) {
  const CoverMotif motifs[] = {CoverMotif::kRings, CoverMotif::kSun, CoverMotif::kStripes,
                               CoverMotif::kDots};
  std::vector<std::string> covers;
  for (const CoverMotif motif : motifs) {
    covers.push_back(RenderCoverJpeg({{10, 10, 10}, {90, 90, 90}, {255, 255, 255}, motif}, 64));
  }
  for (std::size_t i = 0; i < covers.size(); ++i) {
    for (std::size_t j = i + 1; j < covers.size(); ++j) EXPECT_NE(covers[i], covers[j]);
  }
}

}  // namespace
}  // namespace lyravine::catalogue
