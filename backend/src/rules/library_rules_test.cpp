/*
 * Checks who may read, list, change, create and remove library records and the favourite marks
 * under a user. Each case gives a caller id (empty when signed out), a request, the expected
 * verdict and an optional note. Each test seeds its own runner, so the second test judges records
 * laid down by kServiceRecordsSeed rather than the catalogue.
 */
#include <gtest/gtest.h>

#include "rules/catalogue_rule_cases.h"

namespace lyravine::rules {
namespace {

using namespace ::lyravine::rules::testing;  // NOLINT(google-build-using-namespace)

// Only list-style edits touch a library: its owner adds and removes songs, while any whole-field
// change, even a reorder or rewriting the owner, is denied. ava may take out exactly ["s1"] and
// nothing else; a removal naming "c1", alone or beside "s1", is denied, as is any add by her. No
// client creates a library, and only the owner removes one.
TEST(LibraryRulesTest, AllowsExactlyTheLibraryAndFavouriteFlows) {
  RuleCaseRunner runner(kCatalogueSeed);
  runner.ExpectAll({
      // Libraries.
      {"bob", Get("libraries/lib-bob"), kAllowed},
      {"bob", Get("libraries/lib-ava"), kDenied},
      {"alice", Get("libraries/lib-bob"), kDenied},
      {"bob", Change("libraries/lib-bob", R"({"songs": "s1"})"), kDenied, "not a list"},
      {"bob", List("libraries"), kDenied},
      {"", Get("libraries/lib-bob"), kDenied},
      {"bob", AddToList("libraries/lib-bob", "songs", R"(["s2"])"), kAllowed, "save"},
      {"bob", RemoveFromList("libraries/lib-bob", "songs", R"(["c1"])"), kAllowed, "feed removal"},
      {"bob", Change("libraries/lib-bob", R"({"owner": "bob"})"), kDenied},
      {"alice", AddToList("libraries/lib-bob", "songs", R"(["s2"])"), kDenied},
      {"ava", RemoveFromList("libraries/lib-bob", "songs", R"(["s1"])"), kAllowed, "artist clears"},
      {"ava", RemoveFromList("libraries/lib-bob", "songs", R"(["s1", "c1"])"), kDenied},
      {"ava", RemoveFromList("libraries/lib-bob", "songs", R"(["c1"])"), kDenied},
      {"ava", AddToList("libraries/lib-bob", "songs", R"(["s2"])"), kDenied},
      {"ava", Change("libraries/lib-bob", R"({"songs": ["c1", "s1"]})"), kDenied, "reorder"},
      {"bob", Create("libraries/lib-new", R"({"songs": []})"), kDenied, "the backend's"},
      {"bob", Remove("libraries/lib-bob"), kAllowed, "account deletion"},
      {"alice", Remove("libraries/lib-bob"), kDenied},
      // Favourite marks.
      {"bob", List("users/bob/favorite_songs"), kAllowed},
      {"alice", List("users/bob/favorite_songs"), kDenied},
      {"", List("users/bob/favorite_songs"), kDenied},
      {"bob", Create("users/bob/favorite_songs/s2", "{}"), kAllowed},
      {"alice", Create("users/bob/favorite_songs/s2", "{}"), kDenied},
      {"bob", Remove("users/bob/favorite_songs/s1"), kAllowed},
      {"alice", Remove("users/bob/favorite_songs/s1"), kDenied},
  });
}

// With kServiceRecordsSeed, ava's own library reads and takes added songs like any user's.
TEST(LibraryRulesTest, TheLibraryTheServiceMadeIsItsUsers) {
  RuleCaseRunner runner(kServiceRecordsSeed);
  runner.ExpectAll({
      {"ava", Get("libraries/lib-ava"), kAllowed, "the library the trigger made"},
      {"ava", AddToList("libraries/lib-ava", "songs", R"(["s1"])"), kAllowed},
  });
}

}  // namespace
}  // namespace lyravine::rules
