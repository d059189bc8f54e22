/*
 * Checks PathPattern against concrete paths: a two-wildcard pattern must bind each wildcard by
 * name when segment count and literals agree, reject anything else and refuse malformed pattern
 * text. MatchCollection must bind only the wildcards above a wildcard document id.
 */
#include "core/path_pattern.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace lyravine {
namespace {

TEST(PathPatternTest, MatchesAndNamesWildcards) {
  auto pattern = PathPattern::Parse("parties/{party}/members/{uid}");
  ASSERT_TRUE(pattern.ok());
  auto params = pattern->Match(*ResourcePath::Parse("parties/p1/members/u9"));
  ASSERT_TRUE(params);
  EXPECT_EQ(*params, (PathParams{{"party", "p1"}, {"uid", "u9"}}));
  // Each of these differs from the pattern in segment count or in a literal, so none may match.
  for (const char* other :
       {"parties/p1", "parties/p1/guests/u9", "x/p1/members/u9", "parties/p1/members/u9/a/b"}) {
    EXPECT_FALSE(pattern->Match(*ResourcePath::Parse(other))) << other;
  }
  // Empty text, odd segment counts, an empty name, a repeated name, an empty segment and a brace
  // inside a name must each fail Parse.
  for (const char* bad :
       {"", "users", "users/{uid}/x", "users/{}", "a/{x}/b/{x}", "users//x", "users/{u{id}"}) {
    EXPECT_FALSE(PathPattern::Parse(bad).ok()) << bad;
  }
}

TEST(PathPatternTest, MatchesTheCollectionOfItsDocumentsWithoutTheDocumentId) {
  auto pattern = PathPattern::Parse("parties/{party}/members/{uid}");
  ASSERT_TRUE(pattern.ok());
  auto params = pattern->MatchCollection(*ResourcePath::Parse("parties/p1/members"));
  ASSERT_TRUE(params);
  EXPECT_EQ(*params, (PathParams{{"party", "p1"}}));
  for (const char* other : {"parties", "parties/p1/guests", "x/p1/members/u9/more"}) {
    EXPECT_FALSE(pattern->MatchCollection(*ResourcePath::Parse(other))) << other;
  }
  // A fixed document id names one document, which no listing reaches.
  auto fixed = PathPattern::Parse("users/{uid}/hub/config");
  ASSERT_TRUE(fixed.ok());
  EXPECT_FALSE(fixed->MatchCollection(*ResourcePath::Parse("users/u1/hub")));
}

}  // namespace
}  // namespace lyravine
