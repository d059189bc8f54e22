// The demo diary's committed media, compiled in by backend/CMakeLists.txt: a three-second H.264
// video in MP4 (480 × 270) and its first frame as a 720-pixel-wide JPEG, as the diary upload
// makes stills.
#pragma once

#include <string_view>

namespace lyravine::embedded {

extern const std::string_view kStudioDiaryVideo;
extern const std::string_view kStudioDiaryStill;

}  // namespace lyravine::embedded
