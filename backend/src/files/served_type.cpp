/*
 * Chooses how a download is labelled. MediaTypeOf reduces the stored type to a lower-case media
 * type without parameters, and Allowed checks it against the allow-list for the MediaKind that
 * FindStoragePlace gives the path. A match is served inline under that type; an unknown path or
 * any type off the list is served as kDefaultContentType with attachment set.
 */
#include "files/served_type.h"

#include <algorithm>
#include <array>
#include <optional>

#include "files/object_metadata.h"
#include "files/storage_paths.h"

namespace lyravine::files {
namespace {

constexpr std::array<std::string_view, 12> kAudioTypes = {
    "audio/mpeg", "audio/mp3",   "audio/mp4",  "audio/m4a", "audio/x-m4a", "audio/aac",
    "audio/wav",  "audio/x-wav", "audio/wave", "audio/ogg", "audio/webm",  "audio/flac"};
// Raster formats only: SVG is a document that can carry script.
constexpr std::array<std::string_view, 6> kImageTypes = {"image/jpeg", "image/png",  "image/gif",
                                                         "image/webp", "image/avif", "image/bmp"};
constexpr std::array<std::string_view, 4> kVideoTypes = {"video/mp4", "video/webm",
                                                         "video/quicktime", "video/ogg"};

// "Audio/MP4; codecs=x" → "audio/mp4".
std::string MediaTypeOf(std::string_view stored_type) {
  // With no ';' find returns npos and the whole string is kept; "Audio/MP4; codecs=x" becomes
  // "Audio/MP4", then is trimmed and lowercased.
  std::string_view type = stored_type.substr(0, stored_type.find(';'));
  while (!type.empty() && (type.front() == ' ' || type.front() == '\t')) type.remove_prefix(1);
  while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.remove_suffix(1);
  std::string lower(type);
  // Each char goes through unsigned char before tolower, which avoids undefined behaviour for
  // bytes above 127.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

bool Contains(const auto& types, std::string_view type) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

// Matching is on exact strings, so parameters must already be stripped; an empty type matches no
// list.
bool Allowed(MediaKind kind, std::string_view type) {
  switch (kind) {
    case MediaKind::kAudio:
      return Contains(kAudioTypes, type);
    case MediaKind::kImage:
      return Contains(kImageTypes, type);
    case MediaKind::kDiaryMedia:
      return Contains(kVideoTypes, type) || Contains(kImageTypes, type) ||
             Contains(kAudioTypes, type);
  }
  // Reached only for a value outside the enumerators, which is then refused.
  return false;
}

}  // namespace

ServedType ServedTypeOf(std::string_view path, std::string_view stored_type) {
  const std::optional<StoragePlace> place = FindStoragePlace(path);
  std::string type = MediaTypeOf(stored_type);
  // For example "covers/c.jpg" stored as "image/svg+xml" has kind kImage, but SVG is not on the
  // raster list, so it becomes an attachment.
  if (place && Allowed(place->media, type)) return ServedType{.content_type = std::move(type)};
  return ServedType{.content_type = std::string(kDefaultContentType), .attachment = true};
}

}  // namespace lyravine::files
