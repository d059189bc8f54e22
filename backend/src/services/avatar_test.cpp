/*
 * Tests the avatar service: how Initials picks letters from assorted names, how MakeAvatarOptions
 * drops malformed parameters back to the defaults, and that a rendered SVG escapes a hostile name.
 */
#include "services/avatar.h"

#include <gtest/gtest.h>

namespace lyravine::services {
namespace {

TEST(AvatarTest, InitialsTakeWholeCodePointsOfTwoWords) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ada lovelace", "AL"},
      {"  grace   brewster murray hopper", "GB"},
      {"prince", "P"},
      {"", ""},
      {"élodie ørsted", "ÉØ"},
      {"юлия шевченко", "ЮШ"},
      {"山田 太郎", "山太"},
      {"\xff\xfe bob", "B"},  // invalid bytes are skipped
      {"<script>alert(1)</script>", "<"},
  };
  for (const auto& [name, expected] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Initials(name), expected);
  }
}

TEST(AvatarTest, BadParametersFallBackToDefaults) {
  const AvatarOptions defaults;
  AvatarOptions options = MakeAvatarOptions("x", "#ABC", "12345z", "true", "64");
  EXPECT_EQ(options.background, "abc");
  EXPECT_EQ(options.color, defaults.color);
  EXPECT_TRUE(options.rounded);
  EXPECT_EQ(options.size, 64);
  // Each size is empty, out of range, suffixed or too large for int, so all fall back to 128.
  for (const char* size : {"", "15", "513", "12px", "-20", "99999999999"}) {
    EXPECT_EQ(MakeAvatarOptions("x", "", "", "", size).size, 128) << size;
  }
  // A quote-bearing colour is not hex, so it never reaches the fill attribute.
  EXPECT_EQ(MakeAvatarOptions("x", "\"/><script>", "", "yes", "512").background,
            defaults.background);
}

TEST(AvatarTest, SvgEscapesTheName) {
  const std::string svg =
      RenderAvatarSvg(MakeAvatarOptions("<script> &x", "111111", "fff", "true", "100"));
  EXPECT_EQ(svg.find("<script"), std::string::npos) << svg;
  EXPECT_NE(svg.find(">&lt;&amp;</text>"), std::string::npos) << svg;
  EXPECT_NE(svg.find("<circle"), std::string::npos);
  EXPECT_NE(svg.find("fill=\"#111111\""), std::string::npos);
  EXPECT_NE(svg.find("width=\"100\""), std::string::npos);
}

}  // namespace
}  // namespace lyravine::services
