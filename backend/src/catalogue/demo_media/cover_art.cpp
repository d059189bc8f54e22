/*
 * Draws a cover as RGB pixels and compresses them to a JPEG held in memory. Each pixel's ground
 * colour runs diagonally from `from` at the top left to `to` at the bottom right. The motif's
 * coverage at that spot then mixes in `ink`. The pixel buffer is row-major, three bytes per pixel,
 * and it is fed to libjpeg one scanline at a time.
 */
#include "catalogue/demo_media/cover_art.h"

#include <jpeglib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace lyravine::catalogue {
namespace {

constexpr int kJpegQuality = 88;

// How much of the motif's colour a pixel takes, from 0 to 1; x and y run from 0 to 1.
double MotifCoverage(CoverMotif motif, double x, double y) {
  const double dx = x - 0.5;
  const double dy = y - 0.5;
  const double radius = std::sqrt(dx * dx + dy * dy);
  switch (motif) {
    case CoverMotif::kRings:
      // Bands 0.035 wide repeat every 0.08 of radius out to 0.42. For example, radius 0.1 gives
      // fmod 0.02, which is inked at 0.85, and the centre (radius 0) is inked too.
      return radius < 0.42 && std::fmod(radius, 0.08) < 0.035 ? 0.85 : 0.0;
    case CoverMotif::kSun: {
      const double sun_dx = x - 0.5;
      const double sun_dy = y - 0.62;
      // A disc of radius 0.3 centred at (0.5, 0.62), cut to its upper half. Below y = 0.66 it adds
      // thin horizontal lines, each 0.018 tall and 0.05 apart.
      const bool disc = sun_dx * sun_dx + sun_dy * sun_dy < 0.09 && y < 0.62;
      const bool ground = y > 0.66 && std::fmod(y, 0.05) < 0.018;
      return disc ? 1.0 : (ground ? 0.6 : 0.0);
    }
    case CoverMotif::kStripes:
      // Diagonal bands where x + y falls in the first 0.05 of each 0.14, drawn faintly at 0.45.
      return std::fmod(x + y, 0.14) < 0.05 ? 0.45 : 0.0;
    case CoverMotif::kDots: {
      // An 8 × 8 grid of cells 0.125 wide, with a dot of radius √0.0012 ≈ 0.035 at each cell's
      // centre.
      const double cell_x = std::fmod(x, 0.125) - 0.0625;
      const double cell_y = std::fmod(y, 0.125) - 0.0625;
      return cell_x * cell_x + cell_y * cell_y < 0.0012 ? 0.75 : 0.0;
    }
  }
  // The switch returns for every enumerator, so only a value outside the enum reaches here.
  return 0.0;
}

uint8_t Blend(uint8_t a, uint8_t b, double t) {
  // The operands are promoted to int, so b − a may be negative. For example, a = 200, b = 20, t =
  // 0.5 gives 110.
  return static_cast<uint8_t>(std::lround(a + (b - a) * t));
}

std::vector<uint8_t> Paint(const CoverDesign& design, int side) {
  std::vector<uint8_t> pixels(static_cast<std::size_t>(side) * side * 3);
  // Dividing by side − 1 maps the last row and column to exactly 1. A side of 1 divides by 1
  // instead of by zero.
  const double extent = side > 1 ? side - 1 : 1;
  for (int row = 0; row < side; ++row) {
    for (int column = 0; column < side; ++column) {
      const double x = column / extent;
      const double y = row / extent;
      const double coverage = MotifCoverage(design.motif, x, y);
      uint8_t* pixel = &pixels[(static_cast<std::size_t>(row) * side + column) * 3];
      for (int c = 0; c < 3; ++c) {
        // Here t is 0 at the top-left corner (pure `from`) and 1 at the bottom-right (pure `to`).
        const uint8_t ground = Blend(design.from[c], design.to[c], (x + y) / 2.0);
        pixel[c] = Blend(ground, design.ink[c], coverage);
      }
    }
  }
  return pixels;
}

}  // namespace

std::string RenderCoverJpeg(const CoverDesign& design, int side) {
  std::vector<uint8_t> pixels = Paint(design, side);
  jpeg_compress_struct compressor{};
  jpeg_error_mgr errors{};
  // The input is always a well-formed picture in memory, so the library's default handling
  // (report and exit) only meets a bug.
  compressor.err = jpeg_std_error(&errors);
  jpeg_create_compress(&compressor);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;  // NOLINT(google-runtime-int): the library's type
  // The library allocates and grows `buffer` itself and sets `size` once compression finishes. The
  // buffer must therefore be freed with std::free after being copied into the string.
  jpeg_mem_dest(&compressor, &buffer, &size);
  compressor.image_width = static_cast<JDIMENSION>(side);
  compressor.image_height = static_cast<JDIMENSION>(side);
  compressor.input_components = 3;
  compressor.in_color_space = JCS_RGB;
  jpeg_set_defaults(&compressor);
  jpeg_set_quality(&compressor, kJpegQuality, TRUE);
  jpeg_start_compress(&compressor, TRUE);
  const std::size_t stride = static_cast<std::size_t>(side) * 3;
  while (compressor.next_scanline < compressor.image_height) {
    // next_scanline counts the rows already written, so each call hands over the next row of
    // `side` × 3 bytes.
    JSAMPROW row = &pixels[compressor.next_scanline * stride];
    jpeg_write_scanlines(&compressor, &row, 1);
  }
  jpeg_finish_compress(&compressor);
  jpeg_destroy_compress(&compressor);
  std::string jpeg(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return jpeg;
}

}  // namespace lyravine::catalogue
