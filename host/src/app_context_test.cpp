/*
 * Tests version parsing, that formatting reads back unchanged, and the context that
 * BuildAppContext returns.
 */
#include "app_context.h"

#include <gtest/gtest.h>

namespace lyravine::host {
namespace {

TEST(AppContextTest, ParsesSemanticVersions) {
  auto plain = ParseSemanticVersion("0.1.0");
  ASSERT_TRUE(plain.ok());
  EXPECT_EQ(plain->major, 0);
  EXPECT_EQ(plain->minor, 1);
  EXPECT_EQ(plain->patch, 0);
  auto full = ParseSemanticVersion("12.3.45-rc.1+build-7");
  ASSERT_TRUE(full.ok());
  EXPECT_EQ(full->pre_release, "rc.1");
  EXPECT_EQ(full->build, "build-7");
  // Each fails a different way: missing or extra parts, a leading zero, letters, an empty or
  // doubled-dot suffix, "1.2.-3" split at its dash, surrounding spaces and an int overflow.
  for (const char* bad : {"", "0.1", "0.1.0.0", "01.1.0", "a.b.c", "1.2.3-", "1.2.3+", "1.2.3-a..b",
                          "1.2.-3", " 1.2.3", "1.2.3 ", "99999999999.0.0"}) {
    EXPECT_EQ(ParseSemanticVersion(bad).status().code(), Code::kInvalidArgument) << bad;
  }
}

TEST(AppContextTest, FormattedVersionsReadBackUnchanged) {
  for (const char* text : {"0.1.0", "12.3.45-rc.1", "1.0.0+build-7", "2.0.10-alpha.2+sha.5"}) {
    auto version = ParseSemanticVersion(text);
    ASSERT_TRUE(version.ok()) << text;
    // Formatting must give back exactly the text that was parsed.
    EXPECT_EQ(FormatSemanticVersion(*version), text);
  }
}

TEST(AppContextTest, BuildsTheCompiledInContext) {
  auto context = BuildAppContext("0.1.0");
  ASSERT_TRUE(context.ok()) << context.status().ToString();
  EXPECT_EQ(context->product_name, "Lyravine");
  EXPECT_EQ(context->identifier, "com.korvel.lyravine");
  EXPECT_EQ(context->window.label, "main");
  EXPECT_EQ(context->window.title, "Lyravine");
  EXPECT_EQ(context->window.width, 1200);
  EXPECT_EQ(context->window.height, 800);
  EXPECT_EQ(context->window.min_width, 1000);
  EXPECT_EQ(context->window.min_height, 650);
  EXPECT_EQ(context->icon.size, 32);
  // 32 × 32 pixels × 4 channels = 4096 bytes.
  EXPECT_EQ(context->icon.rgba.size(), 4096u);
  EXPECT_NE(context->assets.Find("/index.html"), nullptr);
}

TEST(AppContextTest, UnparsableVersionFailsTheBuild) {
  EXPECT_EQ(BuildAppContext("one").status().code(), Code::kInvalidArgument);
}

}  // namespace
}  // namespace lyravine::host
