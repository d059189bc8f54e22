/*
 * Table-driven test of ServedTypeOf. Each case pairs a storage path and a stored type with the
 * expected inline type, or with an empty string when an octet-stream attachment is expected. The
 * cases cover case folding and parameter stripping, the media kind of each folder, script-capable
 * types, an empty stored type and a path outside the storage table.
 */
#include "files/served_type.h"

#include <gtest/gtest.h>

#include <string>

namespace lyravine::files {
namespace {

TEST(ServedTypeTest, ShowsOnlyTheMediaAPathHolds) {
  struct Case {
    std::string path;
    std::string stored;
    // Because an empty string means attachment, no case can expect an inline empty type.
    std::string served;  // "" for a download as application/octet-stream
  };
  const Case cases[] = {
      {"songs/s1.m4a", "audio/mpeg", "audio/mpeg"},
      {"songs/s1.m4a", "Audio/MP4; codecs=mp4a", "audio/mp4"},
      {"previews/s1.wav", "audio/wav", "audio/wav"},
      {"voiceMessages/1.m4a", "audio/m4a", "audio/m4a"},
      {"beats/b.mp3", "audio/webm;codecs=opus", "audio/webm"},
      {"covers/c.jpg", "image/jpeg", "image/jpeg"},
      {"tourFlyers/u1/t", "image/png", "image/png"},
      {"studioDiaries/u1/p.mp4", "video/mp4", "video/mp4"},
      {"studioDiaries/u1/p.jpg", "image/webp", "image/webp"},
      {"studioDiaries/u1/p.m4a", "audio/x-m4a", "audio/x-m4a"},
      {"songs/s1.m4a", "text/html", ""},
      {"songs/s1.m4a", "image/jpeg", ""},
      {"covers/c.jpg", "image/svg+xml", ""},
      {"covers/c.jpg", "video/mp4", ""},
      {"profileImages/u1.jpg", "text/html; charset=utf-8", ""},
      {"merchImages/m", "application/javascript", ""},
      {"merchImages/m", "", ""},
      {"studioDiaries/u1/p.html", "text/html", ""},
      {"studioDiaries/u1/p.xml", "application/xml", ""},
      {"shared/x.bin", "image/png", ""},
  };
  for (const Case& c : cases) {
    // Every case runs inside one test, so the trace tags each failure with its path and stored
    // type.
    SCOPED_TRACE(c.path + " as " + c.stored);
    const ServedType served = ServedTypeOf(c.path, c.stored);
    // Both fields are checked in each branch, so a right type with the wrong attachment flag still
    // fails.
    if (c.served.empty()) {
      EXPECT_EQ(served.content_type, "application/octet-stream");
      EXPECT_TRUE(served.attachment);
    } else {
      EXPECT_EQ(served.content_type, c.served);
      EXPECT_FALSE(served.attachment);
    }
  }
}

}  // namespace
}  // namespace lyravine::files
