/*
 * Table test of FindStoragePlace. Each case gives a path, whether it should be known and, for
 * known paths, the expected read access, owner and subject. Known cases cover every pattern, while
 * unknown ones cover a wrong suffix, an empty capture, extra or missing segments, letter case and
 * a foreign folder.
 */
#include "files/storage_paths.h"

#include <gtest/gtest.h>

#include <string>

namespace lyravine::files {
namespace {

TEST(StoragePathsTest, NamesThePlacesTheProductUses) {
  struct Case {
    std::string path;
    bool known;
    // The defaults let address-readable cases without an owner list only the path and `known`.
    ReadAccess read = ReadAccess::kAddress;
    std::string owner = "";
    std::string subject = "";
  };
  const Case cases[] = {
      {"songs/s1.m4a", true, ReadAccess::kListener, "", "s1"},
      {"songs/a.b.m4a", true, ReadAccess::kListener, "", "a.b"},
      {"previews/s1.wav", true},
      {"covers/al1.jpg", true},
      {"beats/b1.mp3", true},
      {"voiceMessages/1765760000123.m4a", true},
      {"merchImages/3f1c", true},
      {"tourFlyers/u1/t1", true, ReadAccess::kAddress, "u1"},
      {"profileImages/u1.jpg", true, ReadAccess::kAddress, "u1"},
      {"community_profiles/u1.jpg", true, ReadAccess::kAddress, "u1"},
      {"premiumHeaders/u1.jpg", true, ReadAccess::kAddress, "u1"},
      {"premiumDrops/u1/i1.jpg", true, ReadAccess::kPremium, "u1", "u1"},
      {"studioDiaries/u1/p1_thumb.jpg", true, ReadAccess::kPremium, "u1", "u1"},
      {"studioDiaries/u1/voice note", true, ReadAccess::kPremium, "u1", "u1"},
      {"songs/s1.mp3", false},
      {"songs/.m4a", false},
      {"songs/u1/s1.m4a", false},
      {"songs", false},
      {"covers/a.jpg/b", false},
      {"tourFlyers/u1", false},
      {"premiumDrops/u1/a/b.jpg", false},
      {"premiumDrops/u1/b.png", false},
      {"profileImages/.jpg", false},
      {"Songs/s1.m4a", false},
      {"shared/x.bin", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::optional<StoragePlace> place = FindStoragePlace(c.path);
    // ASSERT ends the whole test at the first case whose presence is wrong, since its fields could
    // not be compared.
    ASSERT_EQ(place.has_value(), c.known);
    // Unknown paths have no fields left to check.
    if (!place) continue;
    EXPECT_EQ(place->read, c.read);
    // An absent owner compares as the empty string, so cases without a uid expect "".
    EXPECT_EQ(place->owner.value_or(""), c.owner);
    EXPECT_EQ(place->subject, c.subject);
  }
}

}  // namespace
}  // namespace lyravine::files
