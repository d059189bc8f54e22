/*
 * Checks GenreChartKey against every genre and key pair in the shared genre-chart-keys.json table;
 * the emptiness assertion keeps a missing or empty table from passing with no checks.
 */
#include "catalogue/genre_chart_key.h"

#include <gtest/gtest.h>

#include <string>

#include "shared_cases.h"

namespace lyravine::catalogue {
namespace {

TEST(GenreChartKeyTest, FollowsTheSharedTable) {
  const nlohmann::json cases = testing::SharedCases("genre-chart-keys.json");
  ASSERT_FALSE(cases.empty());
  for (const nlohmann::json& c : cases) {
    const std::string genre = c["genre"];
    EXPECT_EQ(GenreChartKey(genre), c["key"].get<std::string>()) << genre;
  }
}

}  // namespace
}  // namespace lyravine::catalogue
