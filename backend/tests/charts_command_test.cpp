// `charts compute` on a stopped data directory, and the service serving what it published.
#include <gtest/gtest.h>

#include "command_output.h"
#include "server_fixture.h"

namespace lyravine::testing {
namespace {

using nlohmann::json;

// A song's record of a week with `streams` streams from `country`, as interaction counting
// writes it.
json Record(const std::string& week, const std::string& song, const std::string& artist,
            const std::string& country, int streams) {
  // Every count other than streams is zero, weeklyScore equals streams, and the genre is always
  // "R&B", so the songs rank by their stream counts.
  const json counts = {{"streams", streams}, {"saves", 0}, {"playlistAdds", 0}, {"shares", 0}};
  return {{"set", "chartWeeks/" + week + "/songs/" + song},
          {"fields",
           {{"week", week},
            {"weeklyScore", streams},
            {"weeklyStreams", streams},
            {"weeklySaves", 0},
            {"weeklyPlaylistAdds", 0},
            {"weeklyShares", 0},
            {"weeklyByCountry", {{country, streams}}},
            {"weeklyCountryCounts", {{country, counts}}},
            {"songId", song},
            {"artistId", artist},
            {"genre", "R&B"}}}};
}

class ChartsCommandTest : public ServerTest {
 protected:
  // Builds `charts <args> --data <dir>` on the fixture's directory. --data always comes last, so
  // the empty case runs `charts --data <dir>`.
  CommandOutput Compute(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"charts"};
    all.insert(all.end(), args.begin(), args.end());
    all.insert(all.end(), {"--data", data_.path().string()});
    return RunForOutput(kServerBinary, all);
  }
};

TEST_F(ChartsCommandTest, PublishesAWeekThatTheServiceThenServes) {
  // Both users are artists, and bo starts as the hottest artist. In week W09, ava's s1 has 3
  // streams in DE and bo's s2 has 2 streams in US.
  CommitOk(json::array({
      {{"set", "users/ava"}, {"fields", {{"isArtist", true}}}},
      {{"set", "users/bo"}, {"fields", {{"isArtist", true}, {"isHottestArtist", true}}}},
      Record("2025-W09", "s1", "ava", "DE", 3),
      Record("2025-W09", "s2", "bo", "US", 2),
  }));
  // The server must exit 0 before the command works on its data directory.
  ASSERT_EQ(server_->Terminate(), 0) << server_->Log();

  // Computing W10 counts the week before it, W09. It publishes 7 charts, makes W10 the latest week
  // and features ava, whose s1 leads with 3.
  CommandOutput published = Compute({"compute", "--week", "2025-W10"});
  ASSERT_EQ(published.exit_code, 0);
  EXPECT_EQ(json::parse(published.out), json({{"week", "2025-W10"},
                                              {"published", true},
                                              {"charts", 7},
                                              {"latestWeek", "2025-W10"},
                                              {"featuredArtist", "ava"}}));
  // An older week whose week before counted nothing publishes nothing and moves nothing.
  CommandOutput older = Compute({"compute", "--week=2025-W09"});
  ASSERT_EQ(older.exit_code, 0);
  EXPECT_EQ(json::parse(older.out)["published"], false);
  EXPECT_EQ(json::parse(older.out)["latestWeek"], "2025-W10");

  // The server restarts on the same directory, and the client is rebuilt for the new process's
  // port.
  server_ = std::make_unique<ServerProcess>(kServerBinary, data_.path(),
                                            std::vector<std::string>{"--open-rules"});
  client_ = std::make_unique<HttpClient>(server_->port());
  EXPECT_EQ(GetDocument("charts/weekly/meta/info")["fields"], json({{"latestWeek", "2025-W10"}}));
  // The R&B chart ranks s1 (3 streams) above s2 (2 streams).
  const json ranking = GetDocument("charts/weekly/2025-W10/GENRE_RANDB")["fields"]["ranking"];
  ASSERT_EQ(ranking.size(), 2U);
  EXPECT_EQ(ranking[0]["songId"], "s1");
  EXPECT_EQ(ranking[1]["songId"], "s2");
  EXPECT_EQ(GetDocument("charts/weekly/2025-W10/DE")["fields"]["ranking"][0]["streams"], 3);
  // The hottest-artist flag has moved from bo to ava.
  EXPECT_EQ(GetDocument("users/ava")["fields"]["isHottestArtist"], true);
  EXPECT_EQ(GetDocument("users/bo")["fields"]["isHottestArtist"], false);
}

TEST_F(ChartsCommandTest, RefusesMalformedWeeksAndArgumentsWithExitTwo) {
  ASSERT_EQ(server_->Terminate(), 0) << server_->Log();
  // Each case is rejected: week 54, a non-week, a lower-case "w", a missing value, an unknown
  // flag, an unknown subcommand and no subcommand at all.
  const std::vector<std::vector<std::string>> cases = {
      {"compute", "--week", "2025-W54"},
      {"compute", "--week", "not-a-week"},
      {"compute", "--week", "2025-w10"},
      {"compute", "--week"},
      {"compute", "--bogus"},
      {"recompute"},
      {},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const CommandOutput refused = Compute(args);
    EXPECT_EQ(refused.exit_code, 2);
    // A refused command exits 2 and prints nothing on stdout.
    EXPECT_EQ(refused.out, "");
  }
}

}  // namespace
}  // namespace lyravine::testing
