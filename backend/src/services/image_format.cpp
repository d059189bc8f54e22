/*
 * Recognises a picture's format from its leading bytes and reads its width and height from that
 * format's header, refusing data that is too short, malformed or has a zero side. InspectImage
 * dispatches on the signature to one reader per format; each reader reads fixed offsets through
 * the byte helpers and ends in Sized, which rejects empty pictures.
 */
#include "services/image_format.h"

#include <string>

namespace lyravine::services {
namespace {

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

// Casting through uint8_t keeps bytes of 0x80 and above from sign-extending; none of these helpers
// checks bounds, so callers must first.
uint32_t Byte(std::string_view bytes, std::size_t at) { return static_cast<uint8_t>(bytes[at]); }
uint32_t BigEndian16(std::string_view bytes, std::size_t at) {
  return Byte(bytes, at) << 8 | Byte(bytes, at + 1);
}
uint32_t BigEndian32(std::string_view bytes, std::size_t at) {
  return BigEndian16(bytes, at) << 16 | BigEndian16(bytes, at + 2);
}
uint32_t LittleEndian16(std::string_view bytes, std::size_t at) {
  return Byte(bytes, at) | Byte(bytes, at + 1) << 8;
}
uint32_t LittleEndian24(std::string_view bytes, std::size_t at) {
  return LittleEndian16(bytes, at) | Byte(bytes, at + 2) << 16;
}

Status Damaged(std::string_view format, std::string_view what) {
  return InvalidArgument("Bad image data: the " + std::string(format) + " picture " +
                         std::string(what));
}

Result<ImageInfo> Sized(ImageFormat format, uint32_t width, uint32_t height) {
  if (width == 0 || height == 0) return Damaged(ImageFormatName(format), "has no pixels");
  return ImageInfo{format, width, height};
}

// Start-of-frame markers carry the picture's size; the others (DHT C4, JPG C8, DAC CC) do not.
bool IsStartOfFrame(uint32_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the marker segments after SOI up to the first frame header.
Result<ImageInfo> InspectJpeg(std::string_view bytes) {
  // Offset 2 skips the SOI marker FF D8; each pass needs four bytes, the marker and its two-byte
  // length.
  std::size_t at = 2;
  while (at + 4 <= bytes.size()) {
    if (Byte(bytes, at) != 0xFF) return Damaged("JPEG", "has a broken marker");
    const uint32_t marker = Byte(bytes, at + 1);
    if (marker == 0xFF) {  // fill byte before a marker
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // markers without a length
      at += 2;
      continue;
    }
    if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA) {
      return Damaged("JPEG", "has no frame header before its image data");
    }
    const uint32_t length = BigEndian16(bytes, at + 2);
    if (length < 2) return Damaged("JPEG", "has a broken segment length");
    if (IsStartOfFrame(marker)) {
      if (length < 7 || at + 9 > bytes.size()) return Damaged("JPEG", "ends inside its header");
      // A frame segment holds length(2), precision(1), height(2), width(2), so height sits at at+5
      // and width at at+7: FF C0 00 11 08 00 40 00 80 gives width 128, height 64.
      return Sized(ImageFormat::kJpeg, BigEndian16(bytes, at + 7), BigEndian16(bytes, at + 5));
    }
    // The length counts its own two bytes but not the marker's, hence the extra 2.
    at += 2 + length;
  }
  return Damaged("JPEG", "ends before its frame header");
}

Result<ImageInfo> InspectPng(std::string_view bytes) {
  // The signature, then the IHDR chunk: length 13, type, width, height.
  if (bytes.size() < 24 || BigEndian32(bytes, 8) != 13 || bytes.substr(12, 4) != "IHDR") {
    return Damaged("PNG", "does not start with its header chunk");
  }
  return Sized(ImageFormat::kPng, BigEndian32(bytes, 16), BigEndian32(bytes, 20));
}

Result<ImageInfo> InspectGif(std::string_view bytes) {
  if (bytes.size() < 10) return Damaged("GIF", "ends inside its header");
  return Sized(ImageFormat::kGif, LittleEndian16(bytes, 6), LittleEndian16(bytes, 8));
}

// RIFF container: "RIFF" size "WEBP", then the first chunk says which bitstream follows.
Result<ImageInfo> InspectWebp(std::string_view bytes) {
  // 30 bytes cover the deepest read of any variant, the VP8X height at bytes 27 to 29.
  if (bytes.size() < 30) return Damaged("WebP", "ends inside its header");
  const std::string_view chunk = bytes.substr(12, 4);
  if (chunk == "VP8 ") {
    // After the 3-byte frame tag at 20 comes this start code; the low 14 bits of each following
    // field are the size.
    if (bytes.substr(23, 3) != "\x9d\x01\x2a") return Damaged("WebP", "has a broken VP8 frame");
    return Sized(ImageFormat::kWebp, LittleEndian16(bytes, 26) & 0x3FFF,
                 LittleEndian16(bytes, 28) & 0x3FFF);
  }
  if (chunk == "VP8L") {
    if (Byte(bytes, 20) != 0x2F) return Damaged("WebP", "has a broken lossless header");
    // Width minus one fills bits 0-13 and height minus one bits 14-27; bits 0x000000FF give a 256
    // by 1 picture.
    const uint32_t bits = LittleEndian16(bytes, 21) | LittleEndian16(bytes, 23) << 16;
    return Sized(ImageFormat::kWebp, (bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
  }
  if (chunk == "VP8X") {
    return Sized(ImageFormat::kWebp, LittleEndian24(bytes, 24) + 1, LittleEndian24(bytes, 27) + 1);
  }
  return Damaged("WebP", "has an unknown first chunk");
}

}  // namespace

std::string_view ImageFormatName(ImageFormat format) {
  switch (format) {
    case ImageFormat::kJpeg:
      return "JPEG";
    case ImageFormat::kPng:
      return "PNG";
    case ImageFormat::kWebp:
      return "WebP";
    case ImageFormat::kGif:
      return "GIF";
  }
  return "JPEG";
}

Result<ImageInfo> InspectImage(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xD8\xFF")) return InspectJpeg(bytes);
  if (bytes.starts_with(kPngSignature)) return InspectPng(bytes);
  if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) return InspectGif(bytes);
  if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP") {
    return InspectWebp(bytes);
  }
  return InvalidArgument("Bad image data: the picture is not a JPEG, PNG, WebP or GIF file");
}

}  // namespace lyravine::services
