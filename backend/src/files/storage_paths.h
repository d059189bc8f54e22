// The storage paths the product uses, each with who owns it, who may read it and what it holds.
// Clients write objects only at these paths; the table also decides how an object is served.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lyravine::files {

// Who may read an object beyond holding its download address.
enum class ReadAccess {
  kAddress,   // anyone with the download address (its token)
  kListener,  // song audio: the song's artist and its supporters
  kPremium,   // Inner Circle media: the artist and the artist's premium fans
};

// What an object at a path may be served as; anything else is served as a download.
enum class MediaKind {
  kAudio,
  kImage,       // raster images only
  kDiaryMedia,  // video, raster images and audio
};

struct StoragePlace {
  ReadAccess read = ReadAccess::kAddress;
  MediaKind media = MediaKind::kImage;
  // The uid whose folder the path lies in ("profileImages/{uid}.jpg"); only that user writes it.
  std::optional<std::string> owner;
  // kListener: the song id; kPremium: the artist's uid.
  std::string subject;
};

// The place `path` (already validated) names among the storage paths the product uses:
// songs/{songID}.m4a, previews/{songID}.wav, covers/{id}.jpg, beats/{beatId}.mp3,
// voiceMessages/{millis}.m4a, merchImages/{merchID}, tourFlyers/{uid}/{tourID},
// profileImages/{uid}.jpg, community_profiles/{uid}.jpg, premiumHeaders/{uid}.jpg,
// premiumDrops/{uid}/{imageId}.jpg and studioDiaries/{uid}/{name}. nullopt for any other path.
std::optional<StoragePlace> FindStoragePlace(std::string_view path);

}  // namespace lyravine::files
