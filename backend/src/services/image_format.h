// Recognises the picture formats the image check accepts from their first bytes, reading just
// enough of the header to know the picture is what it claims to be.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/status.h"

namespace lyravine::services {

enum class ImageFormat { kJpeg, kPng, kWebp, kGif };

struct ImageInfo {
  ImageFormat format = ImageFormat::kJpeg;
  uint32_t width = 0;  // pixels, never 0
  uint32_t height = 0;
};

// "JPEG", "PNG", "WebP" or "GIF".
std::string_view ImageFormatName(ImageFormat format);

// The format and size of `bytes`. invalid-argument, with a message for a person, for anything
// that is not a JPEG, PNG, WebP or GIF picture with a well-formed header and a non-zero size.
Result<ImageInfo> InspectImage(std::string_view bytes);

}  // namespace lyravine::services
