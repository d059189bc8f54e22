/*
 * Runs a table of requests against the album rules, starting from the shared catalogue seed. In
 * that seed ava owns album a1, which holds song s1, and also owns song s2, while c1 is carol's.
 * Each case names the caller, the request, whether it must be allowed or denied, and an optional
 * label. The cases cover both album copies, growth of the songs list, the documents under the
 * owner's copy, and deletion of a whole album as one batch.
 */
#include <gtest/gtest.h>

#include "rules/catalogue_rule_cases.h"

namespace lyravine::rules {
namespace {

using namespace ::lyravine::rules::testing;  // NOLINT(google-build-using-namespace)

TEST(AlbumRulesTest, AllowsExactlyTheAlbumFlows) {
  // Removing s1 is denied because ArrayOnlyGrows needs the old list as a prefix of the new one.
  // Adding nope is denied because no songs/nope record exists for IsSongOf to find.
  RuleCaseRunner runner(kCatalogueSeed);
  // The s9 commit passes because AddsCallersSongsToAlbum asks IsSongOf for the state after the
  // commit, where songs/s9 exists. In the deletion batch, the removal of s1 from lib-bob passes
  // because RemovesOnlyCallersSongs reads songs/s1 before the commit deletes it.
  runner.ExpectAll({
      // Albums, both copies.
      {"", Get("albums/a1"), kAllowed},
      {"", List("users/ava/albums"), kAllowed},
      {"ava", Create("albums/a9", R"({"albumID": "a9", "owner": "ava", "songs": []})"), kAllowed},
      {"bob", Create("albums/a9", R"({"albumID": "a9", "owner": "ava", "songs": []})"), kDenied},
      {"ava", Create("albums/a9", R"({"albumID": "a9", "owner": "ava", "songs": ["s1"]})"),
       kDenied},
      {"ava", Create("users/ava/albums/a9", R"({"albumID": "a9", "owner": "ava", "songs": []})"),
       kAllowed},
      {"bob", Create("users/ava/albums/a9", R"({"albumID": "a9", "owner": "ava", "songs": []})"),
       kDenied},
      {"ava", AddToList("albums/a1", "songs", R"(["s2"])"), kAllowed},
      {"ava", AddToList("users/ava/albums/a1", "songs", R"(["s2"])"), kAllowed},
      {"ava", AddToList("albums/a1", "songs", R"(["c1"])"), kDenied, "carol's song"},
      {"ava", AddToList("albums/a1", "songs", R"(["nope"])"), kDenied},
      {"ava", RemoveFromList("albums/a1", "songs", R"(["s1"])"), kDenied},
      {"ava", Change("albums/a1", R"({"albumName": "Second"})"), kDenied},
      {"bob", AddToList("albums/a1", "songs", R"(["s2"])"), kDenied},
      {"bob", AddToList("users/ava/albums/a1", "songs", R"(["s2"])"), kDenied},
      {"ava",
       Commit({Set("songs/s9", NewSong("ava", "s9", R"("albumID": "a1")")),
               ArrayUnion("albums/a1", "songs", R"(["s9"])")}),
       kAllowed, "song and album in one commit"},
      {"ava", Remove("albums/a1"), kAllowed},
      {"ava", Remove("users/ava/albums/a1"), kAllowed},
      {"bob", Remove("albums/a1"), kDenied},
      {"bob", Remove("users/ava/albums/a1"), kDenied},
      // Documents under an owner's album copy.
      {"ava", List("users/ava/albums/a1/songs"), kAllowed},
      {"bob", List("users/ava/albums/a1/songs"), kDenied},
      {"ava", Create("users/ava/albums/a1/songs/y", "{}"), kDenied},
      {"ava", Remove("users/ava/albums/a1/songs/x"), kAllowed},
      {"bob", Remove("users/ava/albums/a1/songs/x"), kDenied},
      // Album deletion: one batch, the songs' ids leave their savers' libraries with it.
      {"ava",
       Commit({Delete("albums/a1"), Delete("users/ava/albums/a1"), Delete("songs/s1"),
               Delete("users/ava/songs/s1"),
               ArrayRemove("libraries/lib-bob", "songs", R"(["s1"])")}),
       kAllowed},
  });
}

}  // namespace
}  // namespace lyravine::rules
