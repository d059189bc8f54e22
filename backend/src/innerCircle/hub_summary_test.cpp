/*
 * Tests NextEarlyAccess against a table of songs built by Song around kNow, and checks that
 * SummaryFields writes null dates and false flags when there is no window.
 */
#include "innerCircle/hub_summary.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace lyravine::inner_circle {
namespace {

// Cases place windows around this value: 500,000–2,000,000 is open, 3,000,000–4,000,000 is ahead.
constexpr Timestamp kNow{1'000'000};

// An early-access song open from `opens` to `closes` (microseconds; negative: field missing).
Document Song(int64_t opens, int64_t closes, Value early = Value(true)) {
  // A negative argument leaves that date field out, so a case can drop either date.
  Document song;
  song.fields["isEarlyAccess"] = std::move(early);
  if (opens >= 0) song.fields["earlyAccessDate"] = Timestamp{opens};
  if (closes >= 0) song.fields["finalReleaseDate"] = Timestamp{closes};
  return song;
}

TEST(NextEarlyAccessTest, TheWindowOpenOrAheadThatOpensFirst) {
  struct Case {
    std::string name;
    std::vector<Document> songs;
    std::optional<EarlyAccessWindow> expected;
  };
  // The closed case ends exactly at kNow and still counts as closed; the flag-as-text case shows
  // only the boolean true enables a song.
  const std::vector<Case> cases = {
      {"no songs", {}, std::nullopt},
      {"open now", {Song(500'000, 2'000'000)}, EarlyAccessWindow{{500'000}, {2'000'000}}},
      {"ahead", {Song(3'000'000, 4'000'000)}, EarlyAccessWindow{{3'000'000}, {4'000'000}}},
      {"closed", {Song(100, 1'000'000)}, std::nullopt},
      {"open one before one ahead",
       {Song(3'000'000, 4'000'000), Song(500'000, 2'000'000)},
       EarlyAccessWindow{{500'000}, {2'000'000}}},
      {"a closed one is skipped",
       {Song(100, 200), Song(3'000'000, 4'000'000)},
       EarlyAccessWindow{{3'000'000}, {4'000'000}}},
      {"no release date", {Song(500'000, -1)}, std::nullopt},
      {"no opening date", {Song(-1, 2'000'000)}, std::nullopt},
      {"ends before it opens", {Song(3'000'000, 2'000'000)}, std::nullopt},
      {"not early access", {Song(500'000, 2'000'000, Value(false))}, std::nullopt},
      {"flag as text", {Song(500'000, 2'000'000, Value("true"))}, std::nullopt},
  };
  // Streams the case name so a failure shows which case broke.
  for (const Case& c : cases) EXPECT_EQ(NextEarlyAccess(c.songs, kNow), c.expected) << c.name;
}

TEST(SummaryFieldsTest, NullDatesWithoutAWindow) {
  // Only has_drops is set, so the other flags default to false and early_access to nullopt.
  const Map fields = SummaryFields(HubSummary{.has_drops = true}, kNow);
  EXPECT_EQ(fields.at("hasDrops"), Value(true));
  EXPECT_EQ(fields.at("hasDiary"), Value(false));
  EXPECT_EQ(fields.at("hasExclusiveSongs"), Value(false));
  EXPECT_TRUE(fields.at("earlyAccessOpensAt").is_null());
  EXPECT_TRUE(fields.at("earlyAccessClosesAt").is_null());
  EXPECT_EQ(fields.at("updatedAt"), Value(kNow));
}

}  // namespace
}  // namespace lyravine::inner_circle
