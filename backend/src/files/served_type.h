// How a download presents an object to browsers. The service's origin also serves the client
// (`serve --app`), so nothing a client uploaded may ever run there as a page or a script.
#pragma once

#include <string>
#include <string_view>

namespace lyravine::files {

struct ServedType {
  std::string content_type;
  bool attachment = false;  // browsers save the bytes instead of showing them
};

// The stored content type (its media type, lower case, without parameters) when the object's
// storage path holds that kind of media: audio for songs, previews, beats and voice messages,
// raster images for pictures, and video, images or audio for studio diaries. Anything else
// (HTML, SVG, script, a path outside the product's storage paths) is application/octet-stream
// as an attachment.
ServedType ServedTypeOf(std::string_view path, std::string_view stored_type);

}  // namespace lyravine::files
