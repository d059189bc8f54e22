// Object paths ("songs/u1/abc/audio.mp3"): checked at the edge before anything touches them.
#pragma once

#include <string_view>

#include "core/status.h"

namespace lyravine::files {

// invalid-argument unless `path` is 1 to 1,024 bytes of valid UTF-8 without control characters
// (NUL included), without a leading "/" or empty segments, and without "." or ".." segments.
Status ValidateObjectPath(std::string_view path);

}  // namespace lyravine::files
