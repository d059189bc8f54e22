/*
 * Runs the playlist rules against seeded stores: each case names the caller's uid, a request built
 * by the shared helpers, the expected verdict and an optional label. The first test walks the
 * playlist flows over the shared catalogue seed. The second seeds an owner's copy whose members
 * list disagrees with the top-level copy, to show that membership and mirrored songs follow the
 * top-level document. A multi-document commit is judged as one unit, so a rule that reads the
 * after-commit state sees the other writes in the same batch.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "rules/catalogue_rule_cases.h"

namespace lyravine::rules {
namespace {

using namespace ::lyravine::rules::testing;  // NOLINT(google-build-using-namespace)

// Builds a list query on collection with one array-contains filter, the shape
// ListsVisiblePlaylists accepts through QueryContains on members. json_value is parsed as JSON, so
// a uid is passed quoted, as "carol" with its quotes.
Request ListContaining(std::string_view collection, std::string_view field,
                       std::string_view json_value) {
  query::Query query;
  query.collection = P(collection);
  query.filters.push_back(query::Filter{F(field), query::Operator::kArrayContains, V(json_value)});
  return ListRequest{std::move(query)};
}

// The like toggle: the caller moves in or out of `likedBy` and `likeCount` moves by `step`.
Request Like(std::string_view playlist, std::string_view who, bool like, int64_t step) {
  // A one-element JSON array holding the uid as a string: who alice gives ["alice"], the argument
  // ArrayUnion and ArrayRemove take.
  std::string user = R"([")" + std::string(who) + R"("])";
  // Liking adds the uid to likedBy and unliking removes it. step is given separately so a case can
  // pair a like with a wrong count, such as step 2, or an unlike with +1.
  docs::Write write =
      like ? ArrayUnion(playlist, "likedBy", user) : ArrayRemove(playlist, "likedBy", user);
  // Both changes go in one commit, as an array write plus an increment transform on likeCount.
  // TogglesOwnLike requires the two to change together: likedBy toggles by the caller alone, and
  // the count moves by +1 on a like or -1 on an unlike.
  return Commit(
      {Transform(std::move(write), "likeCount", docs::FieldTransform::Kind::kIncrement, step)});
}

// The owner's copy a new playlist starts with. owner is the caller, id matches the playlistId in
// the path, and none of the kept fields appears; IsNewOwnPlaylistCopy checks all three.
constexpr std::string_view kPlaylistOwnCopy =
    R"({"id": "p9", "name": "Road", "owner": "alice", "createdAt": {"$timestamp": 5},
        "isShared": false, "isPublic": false})";
// The matching top-level copy: ownerUID is the caller and members holds the caller alone, as
// IsNewPlaylist needs. It passes only when the owner's copy exists after the same commit, so
// creating it on its own is denied.
constexpr std::string_view kPlaylistTopCopy =
    R"({"id": "p9", "name": "Road", "ownerUID": "alice", "members": ["alice"], "songs": [],
        "createdAt": {"$timestamp": 5}, "isShared": false, "isPublic": false})";

// Each case must get exactly its expected verdict. The p9 commit passes for its owner because
// IsNewPlaylist finds users/alice/playlists/p9 in the after-commit state. A second member fails
// the check that members holds one element, and a preset likeCount fails the kept-fields check. A
// like with step 2 fails StepsBy, and a bare likedBy add fails because likeCount did not move by
// one.
TEST(PlaylistRulesTest, AllowsExactlyThePlaylistFlows) {
  // The shared catalogue seed supplies the playlists, users and songs the cases refer to.
  RuleCaseRunner runner(kCatalogueSeed);
  // The cases are grouped by path pattern. First come top-level playlists, then the owner's copy
  // under users/{uid}/playlists, then the documents under that copy, which the owner may delete
  // but nobody may create.
  runner.ExpectAll({
      // Top-level playlists: opened by code, listed when public or edited by the caller.
      {"", Get("playlists/p1"), kAllowed, "the code opens it"},
      {"", ListWhere("playlists", "isPublic", "true"), kAllowed},
      {"carol", ListContaining("playlists", "members", R"("carol")"), kAllowed},
      {"bob", ListWhere("playlists", "ownerUID", R"("bob")"), kAllowed},
      {"alice", List("playlists"), kDenied, "not only public ones"},
      {"alice", ListContaining("playlists", "members", R"("carol")"), kDenied, "not own"},
      {"alice",
       Commit({Set("users/alice/playlists/p9", kPlaylistOwnCopy),
               Set("playlists/p9", kPlaylistTopCopy)}),
       kAllowed},
      {"alice", Create("playlists/p9", kPlaylistTopCopy), kDenied, "no owner's copy"},
      {"bob",
       Commit({Set("users/alice/playlists/p9", kPlaylistOwnCopy),
               Set("playlists/p9", kPlaylistTopCopy)}),
       kDenied},
      {"alice",
       Commit({Set("users/alice/playlists/p9", kPlaylistOwnCopy),
               Set("playlists/p9",
                   R"({"id": "p9", "ownerUID": "alice", "members": ["alice", "bob"]})")}),
       kDenied},
      {"alice",
       Commit({Set("users/alice/playlists/p9", kPlaylistOwnCopy),
               Set("playlists/p9",
                   R"({"id": "p9", "ownerUID": "alice", "members": ["alice"], "likeCount": 9})")}),
       kDenied},
      {"carol", AddToList("playlists/p1", "songs", R"(["s2"])"), kAllowed, "member adds"},
      {"carol", Change("playlists/p1", R"({"songs": ["c1", "s1"]})"), kAllowed, "reorder"},
      {"bob", Change("playlists/p1", R"({"isPublic": true})"), kAllowed},
      {"carol", AddToList("playlists/p1", "members", R"(["carol"])"), kAllowed, "copy code"},
      {"alice", AddToList("playlists/p1", "songs", R"(["s2"])"), kDenied},
      {"alice", Change("playlists/p1", R"({"isPublic": true})"), kDenied},
      {"carol", Change("playlists/p1", R"({"ownerUID": "carol"})"), kDenied},
      {"carol", Change("playlists/p1", R"({"name": "Ours"})"), kDenied},
      {"carol", Change("playlists/p1", R"({"isPublic": true})"), kDenied, "the owner's choice"},
      {"carol", Change("playlists/p1", R"({"isShared": true})"), kAllowed, "copy code"},
      {"carol", Change("playlists/p1", R"({"isShared": false})"), kDenied},
      {"carol", Change("playlists/p1", R"({"songs": "s1"})"), kDenied, "not a list"},
      {"carol", Change("playlists/p1", R"({"songs": [1, 2]})"), kDenied, "not song ids"},
      {"bob", Change("playlists/p1", R"({"songs": {"a": 1}})"), kDenied, "not a list"},
      {"bob", Change("playlists/p1", R"({"isPublic": "yes"})"), kDenied},
      {"carol", Change("playlists/p1", R"({"members": "carol"})"), kDenied, "not a list"},
      {"alice", AddToList("playlists/p1", "members", R"(["alice"])"), kAllowed, "join"},
      {"", AddToList("playlists/p1", "members", R"([""])"), kDenied},
      {"alice", AddToList("playlists/p1", "members", R"(["dave"])"), kDenied},
      {"carol", RemoveFromList("playlists/p1", "members", R"(["carol"])"), kAllowed, "leave"},
      {"carol", RemoveFromList("playlists/p1", "members", R"(["bob"])"), kDenied},
      {"alice", Like("playlists/p1", "alice", true, 1), kAllowed},
      {"alice", Like("playlists/p1", "alice", true, 2), kDenied},
      {"alice", AddToList("playlists/p1", "likedBy", R"(["alice"])"), kDenied, "no count"},
      {"alice", Add("playlists/p1", "likeCount", 1), kDenied, "no like"},
      {"alice", Like("playlists/p1", "bob", true, 1), kDenied},
      {"carol", Like("playlists/p1", "carol", false, -1), kAllowed},
      {"carol", Like("playlists/p1", "carol", false, 1), kDenied},
      {"", Like("playlists/p1", "", true, 1), kDenied},
      {"ava", RemoveFromList("playlists/p1", "songs", R"(["s1"])"), kAllowed, "artist clears"},
      {"ava", RemoveFromList("playlists/p2", "songs", R"(["s1"])"), kAllowed, "nothing to clear"},
      {"ava", RemoveFromList("playlists/p1", "songs", R"(["c1"])"), kDenied, "carol's song"},
      {"ava", AddToList("playlists/p1", "songs", R"(["s2"])"), kDenied},
      {"bob", Remove("playlists/p1"), kAllowed},
      {"carol", Remove("playlists/p1"), kDenied, "members leave, owners delete"},
      {"", Remove("playlists/p1"), kDenied},
      // The owner's copy.
      {"bob", List("users/bob/playlists"), kAllowed},
      {"ava", List("users/bob/playlists"), kDenied, "the codes of private playlists"},
      {"carol", List("users/bob/playlists"), kDenied},
      {"bob", Get("users/bob/playlists/p1"), kAllowed},
      {"carol", Get("users/bob/playlists/p1"), kAllowed, "member"},
      {"alice", Get("users/bob/playlists/p1"), kDenied},
      {"", Get("users/bob/playlists/p1"), kDenied},
      {"bob", Change("users/bob/playlists/p1", R"({"songs": "s1"})"), kDenied, "not a list"},
      {"", List("users/bob/playlists"), kDenied},
      {"alice", Create("users/alice/playlists/p9", kPlaylistOwnCopy), kAllowed},
      {"bob", Create("users/alice/playlists/p9", kPlaylistOwnCopy), kDenied},
      {"alice", Create("users/alice/playlists/p8", kPlaylistOwnCopy), kDenied, "id mismatch"},
      {"bob", Change("users/bob/playlists/p1", R"({"isPublic": true})"), kAllowed},
      {"bob", Change("users/bob/playlists/p1", R"({"name": "Other"})"), kDenied},
      {"carol", AddToList("users/bob/playlists/p1", "songs", R"(["s2"])"), kAllowed, "member"},
      {"carol", RemoveFromList("users/bob/playlists/p1", "songs", R"(["s1"])"), kDenied,
       "ava's song"},
      {"alice", AddToList("users/bob/playlists/p1", "songs", R"(["s2"])"), kDenied},
      {"alice", AddToList("users/bob/playlists/p1", "members", R"(["alice"])"), kAllowed},
      {"alice", AddToList("users/bob/playlists/p1", "members", R"(["dave"])"), kDenied},
      {"ava", RemoveFromList("users/bob/playlists/p1", "songs", R"(["s1"])"), kAllowed},
      {"ava", RemoveFromList("users/bob/playlists/p1", "songs", R"(["c1"])"), kDenied},
      {"bob", Remove("users/bob/playlists/p1"), kAllowed},
      {"carol", Remove("users/bob/playlists/p1"), kDenied},
      // Documents under an owner's playlist copy, and the deletion batch.
      {"bob", List("users/bob/playlists/p1/songs"), kAllowed},
      {"alice", List("users/bob/playlists/p1/songs"), kDenied},
      {"bob", Create("users/bob/playlists/p1/songs/y", "{}"), kDenied},
      {"alice", Remove("users/bob/playlists/p1/songs/x"), kDenied},
      {"bob",
       Commit({Delete("users/bob/playlists/p1/songs/x"), Delete("users/bob/playlists/p1"),
               Delete("playlists/p1")}),
       kAllowed},
  });
}

// Membership lives in the top-level copy; the owner's copy follows the top-level songs list.
TEST(PlaylistRulesTest, TakesMembershipFromTheTopLevelCopy) {
  // The owner's copy still lists dave among its members while the top-level copy does not. A rule
  // that read membership from the owner's copy would let dave in.
  RuleCaseRunner runner(R"({
    "users/bob": {"libraryID": "lib-bob"},
    "playlists/p5": {"id": "p5", "ownerUID": "bob", "members": ["bob", "carol"],
                     "songs": ["s1", "c1"], "isShared": true},
    "users/bob/playlists/p5": {"id": "p5", "owner": "bob", "members": ["bob", "carol", "dave"],
                               "songs": ["s1", "c1"]}
  })");
  // dave is refused both reading and adding, because IsMemberOfOwnersPlaylist reads playlists/p5.
  // Carol's commits pass EditorMirrorsTopLevelSongs only when the owner's copy ends equal to the
  // top-level songs after the same commit. [c1, s1] on both passes, while [c1] against [c1, s1]
  // fails. A lone change to [c1] fails because it neither grows the list nor mirrors it.
  runner.ExpectAll({
      {"dave", AddToList("users/bob/playlists/p5", "songs", R"(["d1"])"), kDenied, "has left"},
      {"dave", Get("users/bob/playlists/p5"), kDenied, "has left"},
      {"carol", AddToList("users/bob/playlists/p5", "songs", R"(["s2"])"), kAllowed},
      {"carol", Get("users/bob/playlists/p5"), kAllowed},
      {"carol",
       Commit({Update("playlists/p5", R"({"songs": ["c1", "s1"]})"),
               Update("users/bob/playlists/p5", R"({"songs": ["c1", "s1"]})")}),
       kAllowed, "reorder mirrored"},
      {"carol",
       Commit({ArrayRemove("playlists/p5", "songs", R"(["s1"])"),
               Update("users/bob/playlists/p5", R"({"songs": ["c1"]})")}),
       kAllowed, "removal mirrored"},
      {"carol",
       Commit({Update("playlists/p5", R"({"songs": ["c1", "s1"]})"),
               Update("users/bob/playlists/p5", R"({"songs": ["c1"]})")}),
       kDenied, "not the top-level list"},
      {"carol", Change("users/bob/playlists/p5", R"({"songs": ["c1"]})"), kDenied,
       "alone it drops a song the owner kept"},
      {"dave",
       Commit({Update("playlists/p5", R"({"songs": ["c1", "s1"]})"),
               Update("users/bob/playlists/p5", R"({"songs": ["c1", "s1"]})")}),
       kDenied, "not an editor"},
  });
}

}  // namespace
}  // namespace lyravine::rules
