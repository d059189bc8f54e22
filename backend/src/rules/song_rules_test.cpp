/*
 * Table-driven checks of the song rules against seeded catalogue data. Each row is one caller and
 * one get, list or dry-run commit, compared with kAllowed or kDenied. Rows cover the top-level
 * song, the artist's copy and the saved_by, playlists_from and downloaded_by records under it. A
 * second test checks that streams and chartMetrics cannot be changed by clients.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "rules/catalogue_rule_cases.h"

namespace lyravine::rules {
namespace {

using namespace ::lyravine::rules::testing;  // NOLINT(google-build-using-namespace)

// Only the fields WritesOwnSaverRecord lets change, with uid matching the record's {uid} wildcard
// "alice".
constexpr std::string_view kSaver = R"({"uid": "alice", "date_added": {"$timestamp": 5}})";

TEST(SongRulesTest, AllowsExactlyTheSongFlows) {
  // Every row sees the same seed, because dry-run commits are rolled back.
  RuleCaseRunner runner(kCatalogueSeed);
  // The test expects this document to satisfy IsNewSong for ava at songs/s9. The other song rows
  // vary one part of it.
  const std::string new_s9 = NewSong("ava", "s9");
  // How rows trace through song_rules.cpp. "songID is not the id" fails FieldIsParam against
  // {songId}. Any "edit" row is denied because songs have no update predicate. Alice may read her
  // own absent playlists_from record, because read needs only CallerIs("uid"). Two playlist ids
  // fail the size() == 1 check. RemoveFromList fails ArrayOnlyGrows. Downloaded_by has no create
  // rule, so bob's creation is refused.
  runner.ExpectAll({
      // Songs, top-level copy.
      {"", Get("songs/s1"), kAllowed},
      {"", ListWhere("songs", "artistID", R"("ava")"), kAllowed},
      {"ava", Create("songs/s9", new_s9), kAllowed, "upload"},
      {"", Create("songs/s9", new_s9), kDenied},
      {"bob", Create("songs/s9", new_s9), kDenied, "artistID is not the writer"},
      {"ava", Create("songs/s9", NewSong("ava", "s8")), kDenied, "songID is not the id"},
      {"ava", Create("songs/s9", NewSong("ava", "s9", R"("streams": 5)")), kDenied},
      {"ava", Create("songs/s9", NewSong("ava", "s9", R"("chartMetrics": {"weeklyScore": 3})")),
       kDenied},
      {"ava", Create("songs/s9", NewSong("ava", "s9", R"("preRelease": false)")), kDenied},
      {"ava", Change("songs/s1", R"({"title": "Two"})"), kDenied, "songs are never edited"},
      {"ava", Add("songs/s1", "streams", 1), kDenied},
      {"ava", Remove("songs/s1"), kAllowed},
      {"bob", Remove("songs/s1"), kDenied},
      {"", Remove("songs/s1"), kDenied},
      // Songs, the artist's copy.
      {"", Get("users/ava/songs/s1"), kAllowed},
      {"", List("users/ava/songs"), kAllowed},
      {"ava", Create("users/ava/songs/s9", new_s9), kAllowed},
      {"bob", Create("users/ava/songs/s9", new_s9), kDenied},
      {"bob", Create("users/bob/songs/s9", new_s9), kDenied, "artistID is ava"},
      {"ava", Change("users/ava/songs/s1", R"({"title": "Two"})"), kDenied},
      {"ava", Remove("users/ava/songs/s1"), kAllowed},
      {"bob", Remove("users/ava/songs/s1"), kDenied},
      // Saver records.
      {"bob", Get("users/ava/songs/s1/saved_by/bob"), kAllowed},
      {"ava", List("users/ava/songs/s1/saved_by"), kAllowed, "dashboard count"},
      {"alice", Get("users/ava/songs/s1/saved_by/bob"), kDenied},
      {"alice", List("users/ava/songs/s1/saved_by"), kDenied},
      {"", Get("users/ava/songs/s1/saved_by/bob"), kDenied},
      {"alice", Create("users/ava/songs/s1/saved_by/alice", kSaver), kAllowed},
      {"", Create("users/ava/songs/s1/saved_by/alice", kSaver), kDenied},
      {"alice", Create("users/ava/songs/s1/saved_by/bob", kSaver), kDenied},
      {"alice", Create("users/ava/songs/s1/saved_by/alice", R"({"uid": "bob"})"), kDenied},
      {"alice", Create("users/ava/songs/s1/saved_by/alice", R"({"uid": "alice", "n": 1})"),
       kDenied},
      {"alice", Create("users/ava/songs/nope/saved_by/alice", kSaver), kDenied, "no such song"},
      {"bob", Create("users/ava/songs/s1/saved_by/bob", R"({"uid": "bob"})"), kAllowed, "again"},
      {"bob", Remove("users/ava/songs/s1/saved_by/bob"), kAllowed, "favourite removal"},
      {"ava", Remove("users/ava/songs/s1/saved_by/bob"), kAllowed, "account deletion"},
      {"alice", Remove("users/ava/songs/s1/saved_by/bob"), kDenied},
      // Playlist-add records.
      {"bob", Get("users/ava/songs/s1/playlists_from/bob"), kAllowed},
      {"alice", Get("users/ava/songs/s1/playlists_from/alice"), kAllowed, "absent, own"},
      {"ava", List("users/ava/songs/s1/playlists_from"), kAllowed},
      {"alice", List("users/ava/songs/s1/playlists_from"), kDenied},
      {"", Get("users/ava/songs/s1/playlists_from/bob"), kDenied},
      {"alice",
       Create("users/ava/songs/s1/playlists_from/alice",
              R"({"playlistID": ["p9"], "uid": "alice"})"),
       kAllowed},
      {"alice",
       Create("users/ava/songs/s1/playlists_from/alice",
              R"({"playlistID": ["p8", "p9"], "uid": "alice"})"),
       kDenied},
      {"bob", AddToList("users/ava/songs/s1/playlists_from/bob", "playlistID", R"(["p3"])"),
       kAllowed},
      {"bob", RemoveFromList("users/ava/songs/s1/playlists_from/bob", "playlistID", R"(["p1"])"),
       kDenied},
      {"alice", AddToList("users/ava/songs/s1/playlists_from/bob", "playlistID", R"(["p3"])"),
       kDenied},
      {"bob", Change("users/ava/songs/s1/playlists_from/bob", R"({"uid": "alice"})"), kDenied},
      {"ava", Remove("users/ava/songs/s1/playlists_from/bob"), kAllowed},
      {"bob", Remove("users/ava/songs/s1/playlists_from/bob"), kAllowed},
      {"alice", Remove("users/ava/songs/s1/playlists_from/bob"), kDenied},
      // Download records.
      {"ava", List("users/ava/songs/s1/downloaded_by"), kAllowed},
      {"bob", Get("users/ava/songs/s1/downloaded_by/bob"), kDenied},
      {"bob", Create("users/ava/songs/s1/downloaded_by/bob", "{}"), kDenied},
      {"ava", Remove("users/ava/songs/s1/downloaded_by/bob"), kAllowed},
      {"bob", Remove("users/ava/songs/s1/downloaded_by/bob"), kDenied},
  });
}

// Songs and the artist's copy have no update predicate, so any client change is refused whatever
// fields it touches.
TEST(SongRulesTest, KeepsStreamsAndChartMetricsForTheService) {
  RuleCaseRunner runner(kServiceRecordsSeed);
  // Includes a dotted update of "chartMetrics.weeklyScore", a whole-map replacement, and an update
  // of the copy under users/ava, each by the song's own artist.
  runner.ExpectAll({
      {"ava", Change("songs/s1", R"({"streams": 8})"), kDenied, "the artist's own song"},
      {"ava", Change("songs/s1", R"({"chartMetrics.weeklyScore": 99})"), kDenied},
      {"ava", Change("songs/s1", R"({"chartMetrics": {}})"), kDenied},
      {"ava", Change("users/ava/songs/s1", R"({"streams": 8})"), kDenied},
  });
}

}  // namespace
}  // namespace lyravine::rules
