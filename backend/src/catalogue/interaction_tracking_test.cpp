/*
 * Drives TrackSongInteraction against a database opened in a temporary directory, seeded by SetUp
 * and written and read through Put and Fields, with a manual clock that only moves when a test
 * advances it. The tests cover refused reports, the holdings rules for saves and playlist
 * additions, and a timeline of reports across minutes, days and a Berlin week boundary, checking
 * the answers and what reached the song, the week records and the marks.
 */
#include "catalogue/interaction_tracking.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/value_codec.h"
#include "temp_dir.h"

namespace lyravine::catalogue {
namespace {

// Wednesday 2026-12-16 12:00 UTC, in the Berlin week 2026-W51.
constexpr int64_t kStartMicros = 1797422400000000;

// Parses JSON text and decodes it into a Value, the form the callable receives as data.
Value Json(std::string_view text) { return DecodeValue(ParseJson(text).value()).value(); }

// A caller identified only by uid, which the tests use as a signed-in caller.
auth::Caller User(std::string uid) {
  auth::Caller caller;
  caller.uid = std::move(uid);
  return caller;
}

// ava is the artist of s1; fan supports ava; lis is a listener without support, who has s1 in
// the library and in a playlist of their own.
class InteractionTrackingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = docs::Database::Open({data_.path(), nullptr});
    ASSERT_TRUE(opened.ok()) << opened.status().ToString();
    database_ = std::move(opened).value();
    // The song starts with zero streams and zeroed chartMetrics that has no week member.
    Put("songs/s1", R"({"songID": "s1", "artistID": "ava", "genre": "Pop", "streams": 0,
                        "chartMetrics": {"weeklyScore": 0, "weeklyStreams": 0, "weeklySaves": 0,
                                         "weeklyPlaylistAdds": 0, "weeklyShares": 0,
                                         "weeklyByCountry": {}}})");
    // Only the existence of this support record matters to stream counting.
    Put("users/fan/fan_of/ava", R"({"tier": "fan"})");
    Put("users/lis", R"({"uid": "lis", "libraryID": "lib-lis"})");
    Put("libraries/lib-lis", R"({"songs": ["s1"], "owner": "lis"})");
    Put("playlists/p-lis", R"({"ownerUID": "lis", "members": ["lis"], "songs": ["s1"]})");
    // lis's playlists_from record names p-lis, which lis owns and which holds s1.
    Put("users/ava/songs/s1/playlists_from/lis", R"({"uid": "lis", "playlistID": ["p-lis"]})");
  }
  void TearDown() override { database_->Shutdown(); }

  void Put(std::string_view path, std::string_view fields) {
    docs::Write write;
    // Commits one write of the decoded fields, failing the test if the commit fails.
    write.path = *ResourcePath::ParseDocument(path);
    write.fields = DecodeFieldsText(fields).value();
    ASSERT_TRUE(database_->Commit({std::move(write)}).ok());
  }
  Map Fields(std::string_view path) {
    std::optional<Document> document =
        database_->Get(*ResourcePath::ParseDocument(path)).value().document;
    // A missing document reads as an empty map, which the tests use to show that nothing was
    // written.
    return document ? document->fields : Map{};
  }
  Result<Value> Track(const std::string& uid, std::string_view report) {
    // A fresh context per call shares the fixture's database and clock, so marks and time carry
    // over between calls.
    functions::FunctionContext context{*database_, clock_};
    return TrackSongInteraction(User(uid), Json(report), context);
  }

  testing::TempDir data_;
  // Starts at kStartMicros and moves only through Advance.
  ManualClock clock_{kStartMicros};
  std::unique_ptr<docs::Database> database_;
};

TEST_F(InteractionTrackingTest, RefusesMalformedReportsNamingTheMember) {
  struct Case {
    std::string_view data;
    std::string_view member;
  };
  // Each case expects invalid-argument whose message starts with the member's name, "data"
  // covering a non-object payload; the "gone" and "bob" cases pass parsing and fail only when
  // ReadState reads the song.
  const Case cases[] = {
      {R"("stream")", "data"},
      {R"({"artistId": "ava", "type": "save", "country": "DE"})", "songId"},
      {R"({"songId": "a/b", "artistId": "ava", "type": "save", "country": "DE"})", "songId"},
      {R"({"songId": "gone", "artistId": "ava", "type": "save", "country": "DE"})", "songId"},
      {R"({"songId": "s1", "artistId": "bob", "type": "save", "country": "DE"})", "artistId"},
      {R"({"songId": "s1", "artistId": 5, "type": "save", "country": "DE"})", "artistId"},
      {R"({"songId": "s1", "artistId": "ava", "type": "like", "country": "DE"})", "type"},
      {R"({"songId": "s1", "artistId": "ava", "type": "save", "country": "de"})", "country"},
      {R"({"songId": "s1", "artistId": "ava", "type": "save", "country": "DEU"})", "country"},
      {R"({"songId": "s1", "artistId": "ava", "type": "save"})", "country"},
      {R"({"songId": "s1", "artistId": "ava", "type": "stream", "country": "DE"})", "playSeconds"},
      {R"({"songId": "s1", "artistId": "ava", "type": "stream", "country": "DE",
           "playSeconds": -1})",
       "playSeconds"},
      {R"({"songId": "s1", "artistId": "ava", "type": "stream", "country": "DE",
           "playSeconds": 30.5})",
       "playSeconds"},
      {R"({"songId": "s1", "artistId": "ava", "type": "save", "country": "DE",
           "playSeconds": "30"})",
       "playSeconds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    Result<Value> answer = Track("fan", c.data);
    ASSERT_EQ(answer.status().code(), Code::kInvalidArgument);
    EXPECT_TRUE(answer.status().message().starts_with(std::string(c.member) + ":"))
        << answer.status().message();
  }
  // 31.0 arrives as a double and is accepted because it is whole.
  const std::string_view valid =
      R"({"songId": "s1", "artistId": "ava", "type": "stream", "country": "GLOBAL",
          "playSeconds": 31.0})";
  functions::FunctionContext context{*database_, clock_};
  // A caller who is not signed in is refused before the report is parsed.
  EXPECT_EQ(TrackSongInteraction(auth::Caller::Nobody(), Json(valid), context).status().code(),
            Code::kUnauthenticated);
  // Every call above was refused, so streams is still zero before the valid report counts.
  EXPECT_EQ(Fields("songs/s1").at("streams"), Value(0));
  EXPECT_EQ(*Track("fan", valid), Json(R"({"counted": true})"));
}

TEST_F(InteractionTrackingTest,
       SavesAndPlaylistAdditionsCountOnlyWhenTheCallersRecordsHoldTheSong) {
  struct Doc {
    std::string_view path;
    std::string_view fields;
  };
  struct Case {
    std::string uid;  // one listener per case, so no mark of another case interferes
    std::vector<Doc> docs;
    std::string_view type;
    bool counted;
    std::string_view why;
  };
  // u4 shows that a saved_by record is never consulted, only the library; u9 names lis's p-lis,
  // which u9 neither owns nor joined.
  const Case cases[] = {
      {"u1", {}, "save", false, "no user record"},
      {"u2", {{"users/u2", R"({"uid": "u2"})"}}, "save", false, "no library named"},
      {"u3",
       {{"users/u3", R"({"libraryID": "lib-u3"})"}, {"libraries/lib-u3", R"({"songs": ["s0"]})"}},
       "save",
       false,
       "the library lacks the song"},
      {"u4",
       {{"users/u4", R"({"libraryID": "lib-u4"})"},
        {"libraries/lib-u4", R"({"songs": []})"},
        {"users/ava/songs/s1/saved_by/u4", R"({"uid": "u4"})"}},
       "save",
       false,
       "a saver record alone: anyone writes one without saving"},
      {"u5",
       {{"users/u5", R"({"libraryID": "lib-u5"})"}, {"libraries/lib-u5", R"({"songs": ["s1"]})"}},
       "save",
       true,
       "the library holds the song"},
      {"u6", {}, "playlist", false, "no playlist-add record"},
      {"u7",
       {{"users/ava/songs/s1/playlists_from/u7", R"({"playlistID": ["p-none"]})"}},
       "playlist",
       false,
       "the named playlist does not exist"},
      {"u8",
       {{"users/ava/songs/s1/playlists_from/u8", R"({"playlistID": ["p-u8"]})"},
        {"playlists/p-u8", R"({"ownerUID": "u8", "members": ["u8"], "songs": ["s0"]})"}},
       "playlist",
       false,
       "the playlist lacks the song"},
      {"u9",
       {{"users/ava/songs/s1/playlists_from/u9", R"({"playlistID": ["p-lis"]})"}},
       "playlist",
       false,
       "someone else's playlist the caller does not edit"},
      {"u10",
       {{"users/ava/songs/s1/playlists_from/u10", R"({"playlistID": ["a/b", 5, "p-u10"]})"},
        {"playlists/p-u10", R"({"ownerUID": "u10", "members": ["u10"], "songs": ["s1"]})"}},
       "playlist",
       true,
       "the caller's own playlist; malformed names are skipped"},
      {"u11",
       {{"users/ava/songs/s1/playlists_from/u11", R"({"playlistID": ["p-shared"]})"},
        {"playlists/p-shared", R"({"ownerUID": "lis", "members": ["lis", "u11"],
                                   "songs": ["s1"]})"}},
       "playlist",
       true,
       "a shared playlist the caller joined"},
      {"u12",
       {{"users/ava/songs/s1/playlists_from/u12", R"({"playlistID": ["p-old"]})"},
        {"playlists/p-old", R"({"owner": "u12", "songs": ["s1"]})"}},
       "playlist",
       true,
       "an older playlist naming its owner only in owner"},
      {"u13", {}, "share", true, "shares need nothing held"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Seeds the case's documents before its report, into the database that all cases share.
    for (const Doc& doc : c.docs) Put(doc.path, doc.fields);
    Result<Value> answer =
        Track(c.uid, R"({"songId": "s1", "artistId": "ava", "country": "DE", "type": ")" +
                         std::string(c.type) + "\"}");
    ASSERT_TRUE(answer.ok()) << answer.status().ToString();
    EXPECT_EQ(*answer, Value(Map{{"counted", c.counted}}));
  }
  // Only what counted reached the song: one save, three playlist additions and one share.
  EXPECT_EQ(Fields("songs/s1").at("chartMetrics").map().at("weeklyScore"), Value(3 + 12 + 2));
  // u3 failed the holdings check, which runs before any write, so no mark exists for it.
  EXPECT_TRUE(Fields("interactionMarks/u3/songs/s1").empty());
}

TEST_F(InteractionTrackingTest, CountsOnlyWhatTheRulesAllowAndStartsEachWeekAfresh) {
  struct Step {
    int64_t minute;  // after the start
    std::string uid;
    std::string_view type;
    int64_t seconds;  // played, sent with streams only
    std::string_view country;
    bool counted;
    std::string_view why;
  };
  // Minutes count from kStartMicros: 2910 is two days and 30 minutes later, 4350 one Berlin day
  // after that, and 6390 and 6450 fall an hour apart on either side of the Berlin midnight that
  // starts the next ISO week.
  const Step steps[] = {
      {0, "lis", "stream", 40, "DE", false, "no support: only the preview is heard"},
      {0, "fan", "stream", 29, "DE", false, "under 30 seconds"},
      {0, "fan", "stream", 30, "DE", true, "a fan at 30 seconds"},
      {29, "fan", "stream", 60, "DE", false, "29 minutes after the counted stream"},
      {30, "fan", "stream", 30, "DE", true, "30 minutes after it"},
      {30, "ava", "stream", 30, "GLOBAL", true, "the artist without a support record"},
      {30, "lis", "save", 0, "US", true, "saves need no support"},
      {2910, "lis", "save", 0, "US", false, "saved again in the same week"},
      {2910, "lis", "playlist", 0, "US", true, "first playlist addition"},
      {2910, "lis", "share", 0, "US", true, "first share"},
      {2920, "lis", "share", 0, "US", false, "shared again the same day"},
      {4350, "lis", "share", 0, "US", true, "shared the next day"},
      {6390, "lis", "playlist", 0, "US", false, "Sunday 23:30 in Berlin: still the same week"},
      {6450, "lis", "save", 0, "US", true, "Monday 00:30 in Berlin: a new week"},
      {6450, "lis", "playlist", 0, "US", true, "a new week"},
  };
  // now holds the minute last reached, so the clock advances by the difference to each step.
  int64_t now = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.why);
    clock_.Advance((step.minute - now) * kMicrosPerMinute);
    now = step.minute;
    std::string report = R"({"songId": "s1", "artistId": "ava", "type": ")" +
                         std::string(step.type) + R"(", "country": ")" + std::string(step.country) +
                         "\"";
    // Only streams send playSeconds; the parser requires it for them.
    if (step.type == "stream") report += ", \"playSeconds\": " + std::to_string(step.seconds);
    Result<Value> answer = Track(step.uid, report + "}");
    ASSERT_TRUE(answer.ok()) << answer.status().ToString();
    EXPECT_EQ(*answer, Value(Map{{"counted", step.counted}}));
  }

  // The old week keeps its record; the song's weekly members restarted, its streams did not.
  const Map song = Fields("songs/s1");
  // The three counted streams, two by fan and one by ava, all stay in streams, which never
  // restarts with a new week.
  EXPECT_EQ(song.at("streams"), Value(3));
  // The new week holds only the Monday save and playlist addition, both in the US: 3 + 4 = 7.
  EXPECT_EQ(song.at("chartMetrics"), Json(R"({
      "week": "2026-W52", "weeklyScore": 7, "weeklyStreams": 0, "weeklySaves": 1,
      "weeklyPlaylistAdds": 1, "weeklyShares": 0, "weeklyByCountry": {"US": 7}})"));
  // The old week sums to 3 streams at 1, one save at 3, one playlist addition at 4 and two shares
  // at 2, which is 14, of which the US took 3 + 4 + 2 + 2 = 11.
  EXPECT_EQ(Value(Fields("chartWeeks/2026-W51/songs/s1")), Json(R"({
      "week": "2026-W51", "weeklyScore": 14, "weeklyStreams": 3, "weeklySaves": 1,
      "weeklyPlaylistAdds": 1, "weeklyShares": 2,
      "weeklyByCountry": {"DE": 2, "GLOBAL": 1, "US": 11},
      "weeklyCountryCounts": {
          "DE": {"streams": 2, "saves": 0, "playlistAdds": 0, "shares": 0},
          "GLOBAL": {"streams": 1, "saves": 0, "playlistAdds": 0, "shares": 0},
          "US": {"streams": 0, "saves": 1, "playlistAdds": 1, "shares": 2}},
      "songId": "s1", "artistId": "ava", "genre": "Pop"})"));
  // The new week's record was written as soon as the Monday reports counted.
  EXPECT_EQ(Fields("chartWeeks/2026-W52/songs/s1").at("weeklyScore"), Value(7));
  const Map mark = Fields("interactionMarks/lis/songs/s1");
  EXPECT_EQ(mark.at("saveWeek"), Value("2026-W52"));
  // shareDay is the Berlin day of the last counted share, the one at minute 4350.
  EXPECT_EQ(mark.at("shareDay"), Value("2026-12-19"));
  // lastStreamAt comes from fan's stream at minute 30; the refused stream at minute 29 left it
  // unchanged.
  EXPECT_EQ(Fields("interactionMarks/fan/songs/s1").at("lastStreamAt"),
            Value(Timestamp{kStartMicros + 30 * kMicrosPerMinute}));
}

}  // namespace
}  // namespace lyravine::catalogue
