/*
 * Checks the derived playlist fields at three levels. It tests ScoreWeeksAt around clock changes
 * and the turn of the year, and DerivePlaylistFields on a table of playlists and songs compared as
 * whole maps. It also runs RefreshPlaylistDerivedFields against a database opened in a temporary
 * directory. The refresh tests wrap that database in InterleavingDatabase, either to count commits
 * or to slip a like in during a refresh. The last test runs the trigger dispatcher itself, to show
 * that the trigger's own write starts no further playlist commit.
 */
#include "catalogue/playlist_derived_fields.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "core/value_codec.h"
#include "docs/testing/interleaving_database.h"
#include "temp_dir.h"

namespace lyravine::catalogue {
namespace {

using std::chrono::steady_clock;

// 2026-12-16T12:00:00Z, a Wednesday of 2026-W51.
constexpr Timestamp kNow{1'797'422'400'000'000};

Map Fields(std::string_view text) { return DecodeFieldsText(text).value(); }

// The first pair is the plain case at kNow; the other two sit just after midnight on a Monday,
// where a wrong previous week shows first.
TEST(ScoreWeeksTest, ThePreviousWeekFollowsBerlinsCalendarAcrossClockChanges) {
  EXPECT_EQ(ScoreWeeksAt(kNow).current, "2026-W51");
  EXPECT_EQ(ScoreWeeksAt(kNow).previous, "2026-W50");
  // Monday 2026-03-30 00:30 in Berlin (summer time began the day before): a plain 168 hours
  // back would land on Sunday night, two weeks back.
  const ScoreWeeks spring = ScoreWeeksAt(Timestamp{1'774'823'400'000'000});
  EXPECT_EQ(spring.current, "2026-W14");
  EXPECT_EQ(spring.previous, "2026-W13");
  // Monday 2027-01-04 00:10 in Berlin: the week before is the 53rd of 2026.
  const ScoreWeeks new_year = ScoreWeeksAt(Timestamp{1'799'017'800'000'000});
  EXPECT_EQ(new_year.current, "2027-W01");
  EXPECT_EQ(new_year.previous, "2026-W53");
}

// Every string is field text decoded with Fields. `expected` is the complete derived map, so a key
// absent from it must also be absent from the result.
struct DeriveCase {
  const char* name;
  const char* playlist;
  std::vector<const char*> songs;  // the existing songs, in list order
  const char* expected;            // the derived fields
};

TEST(DerivePlaylistFieldsTest, CoversGenresScoresAndLikes) {
  // Given directly rather than through ScoreWeeksAt, so the cases do not depend on any clock.
  const ScoreWeeks weeks{"2026-W51", "2026-W50"};
  const std::vector<DeriveCase> cases = {
      {"empty playlist: no genre, no covers, likes start at 0",
       R"({"name": "Empty"})",
       {},
       R"({"name_lower": "empty", "coverURLs": [], "dominantGenre": "", "genrePercentage": 0,
           "playlistScore": 0, "likeCount": 0})"},
      {"one cover; the name lower-cased beyond ASCII",
       R"({"name": "ÄRGER Über Alles", "likeCount": 3})",
       {R"({"coverURL": "c1", "genre": "Pop"})"},
       R"({"name_lower": "ärger über alles", "coverURLs": ["c1"], "dominantGenre": "pop",
           "genrePercentage": 100, "playlistScore": 0})"},
      {"five covers: the first four, an album's shared cover once",
       R"({"name": "Five"})",
       {R"({"coverURL": "c1", "genre": "Rock"})", R"({"coverURL": "c1", "genre": "Rock"})",
        R"({"coverURL": "c2", "genre": "Rock"})", R"({"coverURL": "c3", "genre": "Rock"})",
        R"({"coverURL": "c4", "genre": "Rock"})", R"({"coverURL": "c5", "genre": "Rock"})"},
       R"({"name_lower": "five", "coverURLs": ["c1", "c2", "c3", "c4"],
           "dominantGenre": "rock", "genrePercentage": 100, "playlistScore": 0,
           "likeCount": 0})"},
      {"a tie goes to the genre that comes first in the list",
       R"({"name": "Tie"})",
       {R"({"coverURL": "a", "genre": "Jazz"})", R"({"coverURL": "b", "genre": "Rock"})",
        R"({"coverURL": "c", "genre": "Rock"})", R"({"coverURL": "d", "genre": "jazz"})"},
       R"({"name_lower": "tie", "coverURLs": ["a", "b", "c", "d"], "dominantGenre": "jazz",
           "genrePercentage": 50, "playlistScore": 0, "likeCount": 0})"},
      {"13 of 20 is exactly 65 percent",
       R"({"name": "Sixty-five"})",
       {R"({"genre": "Pop"})",  R"({"genre": "Pop"})",  R"({"genre": "Pop"})",
        R"({"genre": "Pop"})",  R"({"genre": "Pop"})",  R"({"genre": "Pop"})",
        R"({"genre": "Pop"})",  R"({"genre": "Pop"})",  R"({"genre": "Pop"})",
        R"({"genre": "Pop"})",  R"({"genre": "Pop"})",  R"({"genre": "Pop"})",
        R"({"genre": "Pop"})",  R"({"genre": "Soul"})", R"({"genre": "Soul"})",
        R"({"genre": "Soul"})", R"({"genre": "Soul"})", R"({"genre": "Soul"})",
        R"({"genre": "Soul"})", R"({"genre": "Soul"})"},
       R"({"name_lower": "sixty-five", "coverURLs": [], "dominantGenre": "pop",
           "genrePercentage": 65, "playlistScore": 0, "likeCount": 0})"},
      {"2 of 3 is above 65 percent; a song without genre or cover still counts",
       R"({"name": "Two Thirds", "likedBy": ["u1", "u2"], "likeCount": 2})",
       {R"({"genre": "R&B", "coverURL": "r1"})", R"({})", R"({"genre": "R&B"})"},
       R"({"name_lower": "two thirds", "coverURLs": ["r1"], "dominantGenre": "r&b",
           "genrePercentage": 66.66666666666667, "playlistScore": 20})"},
      {"songs score in the current or the previous week only; likes count 10 each",
       R"({"name": "Scored", "likedBy": ["u1", "u1", "u2"]})",
       {R"({"genre": "Pop", "chartMetrics": {"week": "2026-W51", "weeklyScore": 7}})",
        R"({"genre": "Pop", "chartMetrics": {"week": "2026-W50", "weeklyScore": 5}})",
        R"({"genre": "Pop", "chartMetrics": {"week": "2026-W49", "weeklyScore": 100}})"},
       R"({"name_lower": "scored", "coverURLs": [], "dominantGenre": "pop",
           "genrePercentage": 100, "playlistScore": 32, "likeCount": 2})"},
      {"without a name there is no name_lower; no genre at all is no dominant genre",
       R"({"title": "Old", "likeCount": 0})",
       {R"({"coverURL": "x"})"},
       R"({"coverURLs": ["x"], "dominantGenre": "", "genrePercentage": 0,
           "playlistScore": 0})"},
  };
  // SCOPED_TRACE adds the case name to any failure reported inside this iteration.
  for (const DeriveCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Map> songs;
    for (const char* song : c.songs) songs.push_back(Fields(song));
    // Pointers are taken only once `songs` is complete, since a push_back that reallocated `songs`
    // would leave earlier pointers dangling.
    std::vector<const Map*> pointers;
    pointers.reserve(songs.size());
    for (const Map& song : songs) pointers.push_back(&song);
    // Map equality fails on any extra or missing field, which checks that `likeCount` and
    // `name_lower` appear only when due.
    EXPECT_EQ(DerivePlaylistFields(Fields(c.playlist), pointers, weeks), Fields(c.expected));
  }
}

using docs::testing::InterleavingDatabase;

// Each test gets a fresh database in its own temporary directory, shut down in TearDown.
class PlaylistRefreshTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = docs::Database::Open({data_.path(), nullptr});
    ASSERT_TRUE(opened.ok()) << opened.status().ToString();
    database_ = std::move(opened).value();
  }
  void TearDown() override { database_->Shutdown(); }

  // Dereferences the parse result, so only paths known to be valid may be passed.
  static ResourcePath PathOf(std::string_view path) { return *ResourcePath::ParseDocument(path); }
  // Commits the decoded fields at `path` as a single write and asserts that the commit succeeded.
  void Put(std::string_view path, std::string_view fields) {
    docs::Write write;
    write.path = PathOf(path);
    write.fields = Fields(fields);
    ASSERT_TRUE(database_->Commit({std::move(write)}).ok());
  }
  // An absent document reads as an empty map.
  Map Stored(std::string_view path) {
    std::optional<Document> document = database_->Get(PathOf(path)).value().document;
    return document ? document->fields : Map{};
  }

  testing::TempDir data_;
  std::unique_ptr<docs::Database> database_;
};

TEST_F(PlaylistRefreshTest, DeletedSongsDropOutAndAnUnchangedPlaylistIsNotWritten) {
  Put("songs/a", R"({"genre": "Soul", "coverURL": "ca"})");
  Put("songs/b", R"({"genre": "Pop", "coverURL": "cb"})");
  // The id list holds a missing song and a repeat, so the derivation sees a and b only. That makes
  // soul and pop one song each, and soul wins the tie by coming first.
  Put("playlists/p", R"({"name": "Mix", "songs": ["a", "gone", "b", "a"], "isPublic": true})");
  ASSERT_TRUE(RefreshPlaylistDerivedFields(*database_, "p", kNow).ok());
  Map stored = Stored("playlists/p");
  EXPECT_EQ(stored.at("coverURLs"), Value(Array{"ca", "cb"}));
  EXPECT_EQ(stored.at("dominantGenre"), Value("soul"));
  EXPECT_EQ(stored.at("genrePercentage"), Value(50));
  // The service fields are added without touching the client's `songs` list.
  EXPECT_EQ(stored.at("songs"), Value(Array{"a", "gone", "b", "a"}));

  docs::Write remove;
  remove.kind = docs::Write::Kind::kDelete;
  remove.path = PathOf("songs/a");
  ASSERT_TRUE(database_->Commit({std::move(remove)}).ok());
  // With no writes to interleave, the wrapper serves only to count the refresh's commits.
  InterleavingDatabase counting(*database_, PathOf("playlists/p"), {});
  ASSERT_TRUE(RefreshPlaylistDerivedFields(counting, "p", kNow).ok());
  stored = Stored("playlists/p");
  EXPECT_EQ(stored.at("coverURLs"), Value(Array{"cb"}));
  EXPECT_EQ(stored.at("dominantGenre"), Value("pop"));
  EXPECT_EQ(stored.at("genrePercentage"), Value(100));
  // The second refresh finds every field current and commits nothing, so one commit is counted in
  // all.
  ASSERT_TRUE(RefreshPlaylistDerivedFields(counting, "p", kNow).ok());
  EXPECT_EQ(counting.commits(), 1);
  // A playlist that is gone is left alone.
  EXPECT_TRUE(RefreshPlaylistDerivedFields(*database_, "nothing", kNow).ok());
  EXPECT_FALSE(database_->Get(PathOf("playlists/nothing")).value().document.has_value());
}

TEST_F(PlaylistRefreshTest, ALikeCommittedDuringTheRecomputeKeepsItsCount) {
  Put("songs/a", R"({"genre": "Soul", "coverURL": "ca"})");
  Put("playlists/p", R"({"name": "Mix", "songs": ["a"], "isPublic": true})");
  // The like as the single playlist view makes it: the liker by union, likeCount by +1.
  docs::Write like;
  like.kind = docs::Write::Kind::kUpdate;
  like.path = PathOf("playlists/p");
  like.transforms.push_back(
      {FieldPath({"likedBy"}), docs::FieldTransform::Kind::kArrayUnion, Value(Array{"fan"})});
  like.transforms.push_back(
      {FieldPath({"likeCount"}), docs::FieldTransform::Kind::kIncrement, Value(1)});
  std::vector<docs::Write> likes;
  likes.push_back(std::move(like));
  // InterleavingDatabase is handed the like to commit on playlists/p while the refresh is under
  // way.
  InterleavingDatabase racing(*database_, PathOf("playlists/p"), std::move(likes));

  ASSERT_TRUE(RefreshPlaylistDerivedFields(racing, "p", kNow).ok());
  ASSERT_TRUE(racing.interloper_result().ok()) << racing.interloper_result().ToString();
  const Map stored = Stored("playlists/p");
  // Written from the version read before the like, likeCount would be 0 and the like lost.
  EXPECT_EQ(stored.at("likeCount"), Value(1));
  EXPECT_EQ(stored.at("likedBy"), Value(Array{"fan"}));
  // One liker gives 10, and song a has no `chartMetrics`, so it adds 0.
  EXPECT_EQ(stored.at("playlistScore"), Value(10));
  EXPECT_EQ(stored.at("coverURLs"), Value(Array{"ca"}));
  EXPECT_EQ(racing.commits(), 2);
}

// Uses the dispatcher itself, so the trigger also fires on its own write.
TEST_F(PlaylistRefreshTest, TheTriggersOwnWriteCausesNoFurtherWrite) {
  SystemClock clock;
  functions::TriggerDispatcher triggers({*database_, clock}, [](std::string_view) {});
  ASSERT_TRUE(AddPlaylistDerivedFieldsTrigger(triggers).ok());
  // A marker's trigger runs after every event committed before the marker, and after the
  // writes those events' handlers made.
  std::promise<void> marker_seen;
  ASSERT_TRUE(triggers
                  .Add("marker", "markers/{id}",
                       [&marker_seen](const functions::TriggerEvent&, functions::FunctionContext&) {
                         marker_seen.set_value();
                         return Status::Ok();
                       })
                  .ok());
  // Counts every committed change to playlists/p, whoever made it.
  std::atomic<int> playlist_commits = 0;
  database_->AddCommitObserver([&](const std::shared_ptr<const docs::CommittedChanges>& commit) {
    for (const docs::ChangedDocument& change : commit->documents) {
      if (change.path.ToString() == "playlists/p") ++playlist_commits;
    }
  });
  triggers.Start();
  Put("songs/a", R"({"genre": "Jazz", "coverURL": "ca"})");
  Put("playlists/p", R"({"name": "Late", "songs": ["a"]})");
  const auto deadline = steady_clock::now() + std::chrono::seconds(10);
  // Polls for up to ten seconds until the trigger has written the derived fields.
  while (!Stored("playlists/p").contains("coverURLs") && steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Once the marker's handler has run, the trigger run caused by the derived-field write has
  // finished too, so the count below is final.
  Put("markers/m", "{}");
  ASSERT_EQ(marker_seen.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  triggers.Stop();
  EXPECT_EQ(playlist_commits, 2);  // the playlist and the derived fields, nothing more
  EXPECT_EQ(Stored("playlists/p").at("dominantGenre"), Value("jazz"));
}

}  // namespace
}  // namespace lyravine::catalogue
