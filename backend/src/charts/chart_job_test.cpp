// The weekly chart job against a real store, on a small fixture of weekly records.
#include "charts/chart_job.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "catalogue/weekly_counts.h"
#include "charts/register_charts.h"
#include "core/clock.h"
#include "core/value_codec.h"
#include "temp_dir.h"

namespace lyravine::charts {
namespace {

using catalogue::InteractionType;

// Sunday 2026-12-13 23:00 UTC: Monday 00:00 in Berlin, the start of 2026-W51.
constexpr int64_t kWeek51StartMicros = 1797202800LL * 1000000;

// Builds the expected Values from JSON literals so that whole rankings can be compared in one
// EXPECT_EQ.
Value Json(std::string_view text) { return DecodeValue(ParseJson(text).value()).value(); }

// One country's interactions of a song in a week.
struct Counted {
  // Fields are set by position: {"DE", 10, 1} means 10 streams and 1 save, and {"US", 0, 0, 3, 1}
  // means 3 playlist adds and 1 share.
  std::string country;
  int streams = 0;
  int saves = 0;
  int playlist_adds = 0;
  int shares = 0;
};

class ChartJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The store runs on clock_, so the check test below moves the store's notion of now by
    // advancing it.
    auto opened = docs::Database::Open({data_.path(), &clock_});
    ASSERT_TRUE(opened.ok()) << opened.status().ToString();
    database_ = std::move(opened).value();
    // ava and bo are artists, old is an artist already featured, and lis has a user record but is
    // not an artist.
    Put("users/ava", R"({"isArtist": true, "name": "Ava"})");
    Put("users/bo", R"({"isArtist": true, "name": "Bo"})");
    Put("users/old", R"({"isArtist": true, "name": "Old", "isHottestArtist": true})");
    Put("users/lis", R"({"isArtist": false, "name": "Lis"})");
  }
  void TearDown() override { database_->Shutdown(); }

  void Put(std::string_view path, std::string_view fields) {
    docs::Write write;
    write.path = *ResourcePath::ParseDocument(path);
    write.fields = DecodeFieldsText(fields).value();
    ASSERT_TRUE(database_->Commit({std::move(write)}).ok());
  }
  // The record of `song` in `week`, as interaction counting leaves it.
  void Record(const std::string& week, const std::string& song, const std::string& artist,
              const std::string& genre, const std::vector<Counted>& countries) {
    // Adding one interaction at a time leaves the record exactly as interaction counting would.
    catalogue::WeeklyCounts counts;
    counts.week = week;
    const auto add = [&](InteractionType type, int times, const std::string& country) {
      for (int i = 0; i < times; ++i) counts.Add(type, country);
    };
    for (const Counted& c : countries) {
      add(InteractionType::kStream, c.streams, c.country);
      add(InteractionType::kSave, c.saves, c.country);
      add(InteractionType::kPlaylist, c.playlist_adds, c.country);
      add(InteractionType::kShare, c.shares, c.country);
    }
    docs::Write write;
    write.path = *ResourcePath::ParseDocument("chartWeeks/" + week + "/songs/" + song);
    write.fields = counts.ToWeeklyRecord(song, artist, Value(genre));
    ASSERT_TRUE(database_->Commit({std::move(write)}).ok());
  }
  std::optional<Document> Read(const std::string& path) {
    return database_->Get(*ResourcePath::ParseDocument(path)).value().document;
  }
  Value Field(const std::string& path, std::string_view field) {
    const std::optional<Document> document = Read(path);
    // The sentinel strings "absent" and "missing" separate "no document" from "no such field", so
    // both can be checked with EXPECT_EQ.
    if (!document) return Value("absent");
    const auto found = document->fields.find(field);
    return found == document->fields.end() ? Value("missing") : found->second;
  }
  std::vector<Document> List(const std::string& collection) {
    return database_->List(*ResourcePath::ParseCollection(collection)).value();
  }
  // The ids of a chart's entries, in rank order.
  std::vector<std::string> Ids(const std::string& path, std::string_view id_field = "songId") {
    std::vector<std::string> ids;
    const Value ranking = Field(path, "ranking");
    // A document without a ranking array yields {"no chart"}, which makes a failed comparison show
    // plainly.
    if (!ranking.is_array()) return {"no chart"};
    for (const Value& entry : ranking.array())
      ids.push_back(entry.map().find(id_field)->second.string());
    return ids;
  }
  std::vector<std::string> DocumentIds(const std::string& collection) {
    std::vector<std::string> ids;
    for (const Document& document : List(collection)) ids.push_back(document.path.id());
    return ids;
  }
  // Every document the job writes, with its fields, for comparing two runs.
  std::vector<std::pair<std::string, Map>> Published(const std::string& week) {
    std::vector<std::pair<std::string, Map>> all;
    // users is included so that a second run is also compared on the isHottestArtist marks.
    for (const std::string& collection :
         {"charts/weekly/" + week, "artistCharts/weekly/" + week, std::string("charts/weekly/meta"),
          std::string("users")}) {
      for (const Document& document : List(collection)) {
        all.emplace_back(document.path.ToString(), document.fields);
      }
    }
    return all;
  }

  // The week 2026-W50 that the charts of 2026-W51 rank, and 2026-W49 before it.
  void RecordFixture() {
    // These W49 scores are TRENDING's previous scores for s1 and s3. s9 appears only here, so it
    // ranks only in 2026-W50's own charts.
    Record("2026-W49", "s1", "ava", "Pop", {{"DE", 20}});
    Record("2026-W49", "s3", "ava", "R&B", {{"BR", 10}});
    Record("2026-W49", "s9", "bo", "Pop", {{"US", 50}});
    // s1: 18 in all (13 from DE, 5 from US); s3 ties it at 18 and ranks after it by id.
    Record("2026-W50", "s1", "ava", "Pop", {{"DE", 10, 1}, {"US", 5}});
    Record("2026-W50", "s2", "bo", "Hip-Hop", {{"US", 0, 0, 3, 1}});
    Record("2026-W50", "s3", "ava", "R&B", {{"BR", 18}});
    // Namibia and Saudi Arabia: codes of continent charts, so only their continents count them.
    Record("2026-W50", "s4", "bo", "Pop", {{"NA", 4}, {"SA", 2}});
    // Exactly TRENDING's minimum, and new.
    Record("2026-W50", "s5", "lis", "Rock", {{"GB", 10}});
  }

  testing::TempDir data_;
  // The clock starts at the first microsecond of 2026-W51, so the chart week due at the start is
  // W51's neighbour, as the last test traces.
  ManualClock clock_{kWeek51StartMicros};
  std::unique_ptr<docs::Database> database_;
};

TEST_F(ChartJobTest, RanksEveryChartByItsRegionsCountsWithTheBreakdown) {
  RecordFixture();
  Result<ChartRun> run = ComputeWeeklyCharts(*database_, "2026-W51");
  ASSERT_TRUE(run.ok()) << run.status().ToString();
  EXPECT_TRUE(run->published);

  // Sixteen charts: the countries BR, DE, GB and US, the continents AF, ASIA, EU, NA and SA, four
  // genres, and GLOBAL, HOTTEST and TRENDING. OC is absent because none of its countries counted
  // anything.
  EXPECT_EQ(DocumentIds("charts/weekly/2026-W51"),
            (std::vector<std::string>{"AF", "ASIA", "BR", "DE", "EU", "GB", "GENRE_HIP-HOP",
                                      "GENRE_POP", "GENRE_RANDB", "GENRE_ROCK", "GLOBAL", "HOTTEST",
                                      "NA", "SA", "TRENDING", "US"}));
  // The 4 are the artist genre charts; the 16 song charts are the ones listed above.
  EXPECT_EQ(run->charts, 16U + 4U);
  // Streams count 1 each and a save 3: s1 scores 15 + 3 = 18, and s3 scores its 18 streams.
  EXPECT_EQ(Field("charts/weekly/2026-W51/GLOBAL", "ranking"), Json(R"([
      {"songId": "s1", "artistId": "ava", "score": 18, "streams": 15, "saves": 1,
       "playlistAdds": 0, "shares": 0},
      {"songId": "s3", "artistId": "ava", "score": 18, "streams": 18, "saves": 0,
       "playlistAdds": 0, "shares": 0},
      {"songId": "s2", "artistId": "bo", "score": 14, "streams": 0, "saves": 0,
       "playlistAdds": 3, "shares": 1},
      {"songId": "s5", "artistId": "lis", "score": 10, "streams": 10, "saves": 0,
       "playlistAdds": 0, "shares": 0},
      {"songId": "s4", "artistId": "bo", "score": 6, "streams": 6, "saves": 0,
       "playlistAdds": 0, "shares": 0}])"));
  // A country ranks by its own counts and shows them.
  EXPECT_EQ(Field("charts/weekly/2026-W51/US", "ranking"), Json(R"([
      {"songId": "s2", "artistId": "bo", "score": 14, "streams": 0, "saves": 0,
       "playlistAdds": 3, "shares": 1},
      {"songId": "s1", "artistId": "ava", "score": 5, "streams": 5, "saves": 0,
       "playlistAdds": 0, "shares": 0}])"));
  EXPECT_EQ(Field("charts/weekly/2026-W51/DE", "ranking"), Json(R"([
      {"songId": "s1", "artistId": "ava", "score": 13, "streams": 10, "saves": 1,
       "playlistAdds": 0, "shares": 0}])"));
  // Only Namibia's 4 streams of s4 reach AF; Saudi Arabia's 2 streams go to ASIA.
  EXPECT_EQ(Field("charts/weekly/2026-W51/AF", "ranking"), Json(R"([
      {"songId": "s4", "artistId": "bo", "score": 4, "streams": 4, "saves": 0,
       "playlistAdds": 0, "shares": 0}])"));
  EXPECT_EQ(Ids("charts/weekly/2026-W51/NA"), (std::vector<std::string>{"s2", "s1"}));
  EXPECT_EQ(Ids("charts/weekly/2026-W51/SA"), (std::vector<std::string>{"s3"}));
  EXPECT_EQ(Ids("charts/weekly/2026-W51/ASIA"), (std::vector<std::string>{"s4"}));
  EXPECT_EQ(Ids("charts/weekly/2026-W51/EU"), (std::vector<std::string>{"s1", "s5"}));
  // Rising songs from a score of 10 up, by how much they rose: s1 fell, s4 is under 10.
  EXPECT_EQ(Field("charts/weekly/2026-W51/TRENDING", "ranking"), Json(R"([
      {"songId": "s2", "artistId": "bo", "score": 14, "previousScore": 0, "streams": 0,
       "saves": 0, "playlistAdds": 3, "shares": 1},
      {"songId": "s5", "artistId": "lis", "score": 10, "previousScore": 0, "streams": 10,
       "saves": 0, "playlistAdds": 0, "shares": 0},
      {"songId": "s3", "artistId": "ava", "score": 8, "previousScore": 10, "streams": 18,
       "saves": 0, "playlistAdds": 0, "shares": 0}])"));
  // Kept and passed on, not played: songs with streams alone are not hot.
  EXPECT_EQ(Ids("charts/weekly/2026-W51/HOTTEST"), (std::vector<std::string>{"s2", "s1"}));
  // s9 is Pop too but counted only in W49, so it has no place in this week's genre chart.
  EXPECT_EQ(Ids("charts/weekly/2026-W51/GENRE_POP"), (std::vector<std::string>{"s1", "s4"}));
  // The ids show how genre names become keys, e.g. "R&B" as GENRE_RANDB and "Hip-Hop" as
  // GENRE_HIP-HOP.
  EXPECT_EQ(DocumentIds("artistCharts/weekly/2026-W51"),
            (std::vector<std::string>{"GENRE_HIP-HOP", "GENRE_POP", "GENRE_RANDB", "GENRE_ROCK"}));
  // An artist's genre score sums that artist's songs in the genre: ava has only s1 in Pop, and bo
  // only s4.
  EXPECT_EQ(Field("artistCharts/weekly/2026-W51/GENRE_POP", "ranking"), Json(R"([
      {"artistId": "ava", "score": 18, "streams": 15, "saves": 1, "playlistAdds": 0,
       "shares": 0},
      {"artistId": "bo", "score": 6, "streams": 6, "saves": 0, "playlistAdds": 0,
       "shares": 0}])"));
}

TEST_F(ChartJobTest, MovesTheFeaturedArtistWithTheIndexAndNeverMovesTheIndexBack) {
  RecordFixture();
  Result<ChartRun> run = ComputeWeeklyCharts(*database_, "2026-W51");
  ASSERT_TRUE(run.ok()) << run.status().ToString();
  // ava leads with s1 and s3 at 18 each, 36 in all, against bo's 14 + 6 = 20.
  EXPECT_EQ(run->featured_artist, "ava");
  EXPECT_EQ(Field("charts/weekly/meta/info", "latestWeek"), Value("2026-W51"));
  EXPECT_EQ(Field("users/ava", "isHottestArtist"), Value(true));
  EXPECT_EQ(Field("users/old", "isHottestArtist"), Value(false));
  // The mark is merged into the user record, so its other fields survive.
  EXPECT_EQ(Field("users/ava", "name"), Value("Ava"));
  // One commit: the index, both marks and the charts carry the same version.
  const int64_t version = Read("charts/weekly/meta/info")->version;
  EXPECT_EQ(Read("users/ava")->version, version);
  EXPECT_EQ(Read("users/old")->version, version);
  EXPECT_EQ(Read("charts/weekly/2026-W51/GLOBAL")->version, version);

  // An older week (bo led 2026-W49) gets its charts and changes nothing else.
  run = ComputeWeeklyCharts(*database_, "2026-W50");
  ASSERT_TRUE(run.ok()) << run.status().ToString();
  EXPECT_TRUE(run->published);
  EXPECT_EQ(run->featured_artist, "");
  EXPECT_EQ(run->latest_week, "2026-W51");
  // W50's charts rank W49: s9 50, s1 20, s3 10.
  EXPECT_EQ(Ids("charts/weekly/2026-W50/GLOBAL"), (std::vector<std::string>{"s9", "s1", "s3"}));
  EXPECT_EQ(Field("charts/weekly/meta/info", "latestWeek"), Value("2026-W51"));
  EXPECT_EQ(Field("users/ava", "isHottestArtist"), Value(true));
  // The older week marks no one, so bo, who led W49, never gets the field.
  EXPECT_EQ(Field("users/bo", "isHottestArtist"), Value("missing"));

  // The week's best artist without an artist's user record is passed over for the next.
  Record("2026-W51", "s7", "lis", "Rock", {{"DE", 99}});
  Record("2026-W51", "s8", "gone", "Rock", {{"DE", 98}});
  Record("2026-W51", "s2", "bo", "Hip-Hop", {{"DE", 1}});
  run = ComputeWeeklyCharts(*database_, "2026-W52");
  ASSERT_TRUE(run.ok()) << run.status().ToString();
  EXPECT_EQ(run->featured_artist, "bo");
  EXPECT_EQ(Field("users/bo", "isHottestArtist"), Value(true));
  EXPECT_EQ(Field("users/ava", "isHottestArtist"), Value(false));
  // Only users who already had the field are set to false; lis never had it.
  EXPECT_EQ(Field("users/lis", "isHottestArtist"), Value("missing"));
}

TEST_F(ChartJobTest, RunningAWeekAgainWritesTheSameDocuments) {
  RecordFixture();
  ASSERT_TRUE(ComputeWeeklyCharts(*database_, "2026-W51").ok());
  const auto first = Published("2026-W51");
  // The second run rereads the index version it commits against, so rerunning the same week is not
  // refused.
  Result<ChartRun> again = ComputeWeeklyCharts(*database_, "2026-W51");
  ASSERT_TRUE(again.ok()) << again.status().ToString();
  EXPECT_TRUE(again->published);
  EXPECT_EQ(Published("2026-W51"), first);
}

TEST_F(ChartJobTest, OfTwoRunsAtOnceTheSecondGivesUp) {
  RecordFixture();
  Result<PreparedCharts> first = PrepareWeeklyCharts(*database_, "2026-W51");
  // Both preparations read the same index version before either commits.
  Result<PreparedCharts> second = PrepareWeeklyCharts(*database_, "2026-W51");
  ASSERT_TRUE(first.ok() && second.ok());
  ASSERT_TRUE(PublishWeeklyCharts(*database_, *std::move(first)).ok());
  const int64_t published = Read("charts/weekly/meta/info")->version;
  Result<ChartRun> late = PublishWeeklyCharts(*database_, *std::move(second));
  EXPECT_EQ(late.status().code(), Code::kAborted);
  EXPECT_NE(late.status().message().find("gives up"), std::string::npos);
  // The refused commit left nothing behind: neither the index nor the charts carry a newer
  // version.
  EXPECT_EQ(Read("charts/weekly/meta/info")->version, published);
  EXPECT_EQ(Read("charts/weekly/2026-W51/GLOBAL")->version, published);
}

TEST_F(ChartJobTest, AWeekThatCountedNothingPublishesNothing) {
  // A record with no countries counts zero interactions, so the week publishes nothing and old
  // keeps its mark.
  Record("2026-W50", "s1", "ava", "Pop", {});
  Result<ChartRun> run = ComputeWeeklyCharts(*database_, "2026-W51");
  ASSERT_TRUE(run.ok()) << run.status().ToString();
  EXPECT_FALSE(run->published);
  EXPECT_FALSE(Read("charts/weekly/meta/info").has_value());
  EXPECT_TRUE(DocumentIds("charts/weekly/2026-W51").empty());
  EXPECT_EQ(Field("users/old", "isHottestArtist"), Value(true));
}

TEST_F(ChartJobTest, RefusesMalformedWeeks) {
  // W54 is beyond any year, 2027 has 52 weeks, W00 does not exist, and the remaining keys are
  // misshapen or empty.
  for (const std::string week : {"2026-W54", "2027-W53", "2026-W00", "26-W51", "2026W51", ""}) {
    SCOPED_TRACE(week);
    EXPECT_EQ(ComputeWeeklyCharts(*database_, week).status().code(), Code::kInvalidArgument);
  }
}

TEST_F(ChartJobTest, KeepsACommitWithinItsWritesWhateverTheGenres) {
  // 300 genres would make 600 genre charts; a genre gets both of its charts or neither.
  std::vector<docs::Write> writes;
  for (int i = 0; i < 300; ++i) {
    // 1000 + i keeps every id four digits wide, so text order matches numeric order.
    const std::string song = "g" + std::to_string(1000 + i);
    catalogue::WeeklyCounts counts;
    counts.week = "2026-W50";
    // One DE stream per song keeps every score below TRENDING's minimum of 10 and leaves HOTTEST
    // empty, so neither of those charts takes a write.
    counts.Add(InteractionType::kStream, "DE");
    writes.push_back(
        docs::Write{.path = *ResourcePath::ParseDocument("chartWeeks/2026-W50/songs/" + song),
                    .fields = counts.ToWeeklyRecord(song, "ava", Value("Genre " + song))});
  }
  ASSERT_TRUE(database_->Commit(std::move(writes)).ok());
  Result<ChartRun> run = ComputeWeeklyCharts(*database_, "2026-W51");
  ASSERT_TRUE(run.ok()) << run.status().ToString();
  // GLOBAL and EU, then genres while two charts fit in the 450 kept for charts; no room is
  // left for DE.
  EXPECT_EQ(run->charts, 450U);
  const std::vector<std::string> songs = DocumentIds("charts/weekly/2026-W51");
  const std::vector<std::string> artists = DocumentIds("artistCharts/weekly/2026-W51");
  EXPECT_EQ(artists.size(), 224U);
  // 226 song charts are GLOBAL, EU and the 224 genre charts.
  EXPECT_EQ(songs.size(), 226U);
  // Each artist genre chart must have its song chart beside it.
  for (const std::string& genre : artists) {
    EXPECT_TRUE(std::find(songs.begin(), songs.end(), genre) != songs.end()) << genre;
  }
  EXPECT_EQ(std::count(songs.begin(), songs.end(), "DE"), 0);
}

// The check the service runs every minute, on a clock the test moves.
TEST_F(ChartJobTest, TheCheckPublishesEachWeekOnceMinutesAfterItStarts) {
  Record("2026-W50", "s1", "ava", "Pop", {{"DE", 12}});
  functions::FunctionContext context{*database_, clock_};
  // Monday 00:03 in Berlin: 2026-W50 is still the due week, and 2026-W49 counted nothing.
  clock_.Advance(3 * kMicrosPerMinute);
  ASSERT_TRUE(RunChartCheck(context).ok());
  EXPECT_FALSE(Read("charts/weekly/meta/info").has_value());
  // Six minutes in, five minutes before now lies inside W51, so W51 is due and ranks W50's s1.
  clock_.Advance(3 * kMicrosPerMinute);
  ASSERT_TRUE(RunChartCheck(context).ok());
  EXPECT_EQ(Field("charts/weekly/meta/info", "latestWeek"), Value("2026-W51"));
  const int64_t published = Read("charts/weekly/meta/info")->version;
  // latestWeek is already W51, so this check does nothing and the index keeps its version.
  clock_.Advance(kMicrosPerMinute);
  ASSERT_TRUE(RunChartCheck(context).ok());
  EXPECT_EQ(Read("charts/weekly/meta/info")->version, published);
}

}  // namespace
}  // namespace lyravine::charts
