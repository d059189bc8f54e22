// Generated square JPEG covers for the demo catalogue: a diagonal gradient between two colours
// with a motif drawn over it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace lyravine::catalogue {

using Rgb = std::array<uint8_t, 3>;

enum class CoverMotif { kRings, kSun, kStripes, kDots };

struct CoverDesign {
  Rgb from{};  // the top-left corner's colour
  Rgb to{};    // the bottom-right corner's colour
  Rgb ink{};   // the motif's colour
  CoverMotif motif = CoverMotif::kRings;
};

// The cover as a baseline JPEG of `side` × `side` pixels (side > 0).
std::string RenderCoverJpeg(const CoverDesign& design, int side);

}  // namespace lyravine::catalogue
