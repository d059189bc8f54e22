/*
 * Checks that the weekly refresh scores every public playlist across more than one page and leaves
 * a private playlist without the field. The database is written directly, with no triggers, so
 * every derived field comes from the refresh.
 */
#include "catalogue/playlist_score.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/value_codec.h"
#include "temp_dir.h"

namespace lyravine::catalogue {
namespace {

// 2026-12-21T00:05:00+01:00, Monday of 2026-W52: the week just ended is 2026-W51.
constexpr Timestamp kMondayMorning{1'797'807'900'000'000};

TEST(PlaylistScoreTest, EveryPublicPlaylistIsScoredAcrossPagesAndPrivateOnesAreLeftAlone) {
  testing::TempDir data;
  auto opened = docs::Database::Open({data.path(), nullptr});
  ASSERT_TRUE(opened.ok()) << opened.status().ToString();
  docs::Database& database = **opened;
  const auto put = [&database](const std::vector<std::pair<std::string, std::string>>& documents) {
    std::vector<docs::Write> writes;
    for (const auto& [path, fields] : documents) {
      docs::Write write;
      write.path = *ResourcePath::ParseDocument(path);
      write.fields = DecodeFieldsText(fields).value();
      writes.push_back(std::move(write));
    }
    ASSERT_TRUE(database.Commit(std::move(writes)).ok());
  };
  put({{"songs/hit", R"({"chartMetrics": {"week": "2026-W51", "weeklyScore": 40}})"},
       {"playlists/private", R"({"name": "Mine", "songs": ["hit"], "isPublic": false})"}});
  // More public playlists than one page holds.
  constexpr int kPublic = 501;
  // Written in commits of 250, 250 and 1 playlists.
  for (int first = 0; first < kPublic; first += 250) {
    std::vector<std::pair<std::string, std::string>> batch;
    for (int i = first; i < std::min(first + 250, kPublic); ++i) {
      batch.emplace_back(
          "playlists/p" + std::to_string(1000 + i),
          R"({"name": "Mix", "songs": ["hit"], "isPublic": true, "likedBy": ["a"]})");
    }
    put(batch);
  }

  // 501 public playlists take two pages of 500.
  ASSERT_TRUE(RefreshPlaylistScores(database, kMondayMorning).ok());
  const std::vector<Document> playlists =
      database.List(*ResourcePath::ParseCollection("playlists")).value();
  ASSERT_EQ(playlists.size(), static_cast<std::size_t>(kPublic) + 1);
  for (const Document& playlist : playlists) {
    if (playlist.path.id() == "private") {
      EXPECT_FALSE(playlist.fields.contains("playlistScore"));
      continue;
    }
    ASSERT_TRUE(playlist.fields.contains("playlistScore")) << playlist.path.ToString();
    // 10 for the single liker plus 40 from song hit, whose week 2026-W51 is the previous week on
    // this Monday.
    EXPECT_EQ(playlist.fields.at("playlistScore"), Value(50)) << playlist.path.ToString();
  }
  database.Shutdown();
}

}  // namespace
}  // namespace lyravine::catalogue
