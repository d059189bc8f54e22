// The public summary of an artist's Inner Circle against the real server: the service keeps it
// as drops, diary posts, exclusive songs and early-access songs come and go; anyone reads it and
// no client writes it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "inner_circle_fixture.h"

namespace lyravine::testing {
namespace {

using nlohmann::json;

// One day in microseconds, 86,400,000,000; int64_t{24} keeps the product from overflowing int.
constexpr int64_t kDay = int64_t{24} * 3600 * 1000000;

class InnerCircleSummaryTest : public InnerCircleTest {
 protected:
  std::string SummaryPath() const { return "innerCircleSummaries/" + artist_.uid; }

  // Waits, at most 10 s, until the summary (read signed out) satisfies `holds`.
  json AwaitSummary(const std::function<bool(const json&)>& holds) {
    // The steady clock keeps the deadline fixed even if the wall clock is changed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    json summary;
    while (std::chrono::steady_clock::now() < deadline) {
      // Empty headers make this a signed-out read; Read also EXPECTs a 200 on every try.
      summary = Read(SummaryPath(), {});
      // The service writes the summary itself, so it may not exist yet; `holds` only ever sees
      // fields of an existing summary.
      if (summary["exists"] && holds(summary["fields"])) return summary["fields"];
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "the summary did not arrive: " << summary.dump();
    // On timeout this returns the whole last response, not its fields, so the caller's field
    // checks fail as well.
    return summary;
  }
};

TEST_F(InnerCircleSummaryTest, FollowsTheHubAndIsReadOnlyForClients) {
  // Zero fans: only the artist is signed up.
  SignUpCircle(0);
  const int64_t now = NowMicros();
  // Written by the service: an exclusive song, an early-access song open now and one ahead.
  CommitOk({{{"set", "users/" + artist_.uid + "/premiumSongs/x1"},
             {"fields", {{"title", "Secret"}, {"date_added", {{"$timestamp", now}}}}}},
            {{"set", "songs/e1"},
             {"fields",
              {{"artistID", artist_.uid},
               {"isEarlyAccess", true},
               {"earlyAccessDate", {{"$timestamp", now + 5 * kDay}}},
               {"finalReleaseDate", {{"$timestamp", now + 9 * kDay}}}}}},
            {{"set", "songs/e2"},
             {"fields",
              {{"artistID", artist_.uid},
               {"isEarlyAccess", true},
               {"earlyAccessDate", {{"$timestamp", now - kDay}}},
               {"finalReleaseDate", {{"$timestamp", now + kDay}}}}}}});
  // Waits for both the exclusive song and an early-access window, since the service may reflect
  // the three writes at different times.
  json summary = AwaitSummary([](const json& fields) {
    return fields["hasExclusiveSongs"] == true && !fields["earlyAccessOpensAt"].is_null();
  });
  EXPECT_EQ(summary["hasDrops"], false);
  EXPECT_EQ(summary["hasDiary"], false);
  // e1's window opens in 5 days, and e2's window, a day back to a day ahead, is the one reported.
  EXPECT_EQ(summary["earlyAccessOpensAt"], json({{"$timestamp", now - kDay}}));
  EXPECT_EQ(summary["earlyAccessClosesAt"], json({{"$timestamp", now + kDay}}));

  // The writes above went through the open rules with no auth; from here on, the artist's own
  // token is needed.
  CloseRules();
  const std::string drop = "users/" + artist_.uid + "/premiumDrops/d1";
  CommitOk({{{"set", drop},
             {"fields",
              {{"id", "d1"},
               {"title", "Vinyl"},
               {"description", ""},
               {"imageURLs", {"https://x.example/a.jpg"}},
               {"price", 20},
               {"orderLink", ""},
               {"date", {{"$timestamp", now}}},
               {"isActive", true},
               {"ownerUID", artist_.uid}}}}},
           artist_.auth);
  CommitOk({{{"set", "users/" + artist_.uid + "/studioDiaries/p1"},
             {"fields",
              {{"type", "text"},
               {"text", "Day one"},
               {"caption", ""},
               {"authorId", artist_.uid},
               {"createdAt", {{"$timestamp", now}}},
               {"reactionCounts", {{"🔥", 0}, {"🎧", 0}, {"🖤", 0}, {"✨", 0}}}}}}},
           artist_.auth);
  // The drop and the diary post must each turn their own flag on.
  AwaitSummary(
      [](const json& fields) { return fields["hasDrops"] == true && fields["hasDiary"] == true; });

  // Signed up after the rules closed, and never made a fan.
  const Person stranger = SignUp("stranger");
  EXPECT_TRUE(Read(SummaryPath(), stranger.auth)["exists"]);
  // Neither the artist nor a stranger may write the summary; both get 403.
  for (const Person* writer : std::vector<const Person*>{&artist_, &stranger}) {
    const HttpResponse forged =
        Commit({{{"set", SummaryPath()}, {"fields", {{"hasDrops", true}}}}}, writer->auth);
    EXPECT_EQ(forged.status, 403) << forged.body;
  }

  // Removing the only drop turns hasDrops off, while the diary post keeps hasDiary on.
  CommitOk({{{"delete", drop}}}, artist_.auth);
  summary = AwaitSummary([](const json& fields) { return fields["hasDrops"] == false; });
  EXPECT_EQ(summary["hasDiary"], true);
}

}  // namespace
}  // namespace lyravine::testing
