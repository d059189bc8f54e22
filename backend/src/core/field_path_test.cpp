/*
 * Checks FieldPath parsing against a table of accepted and refused texts. Each accepted text is
 * printed and parsed again, and must give the same path. A second test checks that SetField,
 * GetField, DeleteField and LeafPaths agree on one nested map.
 */
#include "core/field_path.h"

#include <gtest/gtest.h>

namespace lyravine {
namespace {

struct ParseCase {
  const char* text;
  std::vector<std::string> segments;  // empty: an error is expected
};

TEST(FieldPath, ParseTable) {
  // Accepted cases list their segments. Refused ones list none and cover empty segments, stray or
  // unclosed backticks, a bad escape, an empty quoted segment and invalid UTF-8.
  const std::vector<ParseCase> cases = {
      {"title", {"title"}},
      {"counts.2", {"counts", "2"}},
      {"reactionCounts.\xF0\x9F\x94\xA5", {"reactionCounts", "\xF0\x9F\x94\xA5"}},
      {"`a.b`.c", {"a.b", "c"}},
      {"`a\\`b`", {"a`b"}},
      {"`a\\\\b`", {"a\\b"}},
      {"a.`$x`", {"a", "$x"}},
      {"", {}},
      {"a..b", {}},
      {".a", {}},
      {"a.", {}},
      {"`a", {}},
      {"a`b`", {}},
      {"`a`b", {}},
      {"`a\\x`", {}},
      {"``", {}},
      {"\xC3\x28", {}},
  };
  for (const ParseCase& c : cases) {
    auto parsed = FieldPath::Parse(c.text);
    // An empty expected list marks a refusal, and the refusal must be invalid-argument.
    if (c.segments.empty()) {
      EXPECT_FALSE(parsed.ok()) << c.text;
      if (!parsed.ok()) {
        EXPECT_EQ(parsed.status().code(), Code::kInvalidArgument);
      }
      continue;
    }
    ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.status().ToString();
    EXPECT_EQ(parsed->segments(), c.segments) << c.text;
    // ToString must give text that parses back to the same segments, including quoted ones such as
    // "a.b".
    auto again = FieldPath::Parse(parsed->ToString());
    ASSERT_TRUE(again.ok()) << parsed->ToString();
    EXPECT_EQ(*again, *parsed) << "round trip of " << c.text;
  }
}

TEST(FieldPath, SetGetDeleteCreateAndReplaceIntermediates) {
  Map fields{{"counts", Map{{"1", 4}}}, {"title", "x"}};
  SetField(fields, FieldPath({"counts", "2"}), 7);
  SetField(fields, FieldPath({"title", "inner"}), true);  // a string becomes a map
  ASSERT_NE(GetField(fields, FieldPath({"counts", "2"})), nullptr);
  EXPECT_EQ(*GetField(fields, FieldPath({"counts", "2"})), Value(7));
  EXPECT_EQ(*GetField(fields, FieldPath({"counts", "1"})), Value(4));
  EXPECT_EQ(*GetField(fields, FieldPath({"title", "inner"})), Value(true));
  // "counts.2" holds 7, not a map, so reading one segment deeper gives nullptr.
  EXPECT_EQ(GetField(fields, FieldPath({"counts", "2", "deeper"})), nullptr);
  DeleteField(fields, FieldPath({"counts", "1"}));
  // Deleting a path that does not exist is a no-op.
  DeleteField(fields, FieldPath({"missing", "path"}));
  EXPECT_EQ(GetField(fields, FieldPath({"counts", "1"})), nullptr);
  // After the delete, "counts" holds only "2" and "title" holds only "inner", so two leaves
  // remain, in map order.
  EXPECT_EQ(LeafPaths(fields),
            (std::vector<FieldPath>{FieldPath({"counts", "2"}), FieldPath({"title", "inner"})}));
}

}  // namespace
}  // namespace lyravine
