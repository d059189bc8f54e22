/*
 * Checks the target helpers: cutting off the query string, decoding path segments only after
 * splitting on "/", and refusing empty segments, dot segments, segments holding "/" and bad
 * escapes, each with invalid-argument.
 */
#include "http/target.h"

#include <gtest/gtest.h>

namespace lyravine::http {
namespace {

TEST(TargetTest, DropsTheQueryString) {
  EXPECT_EQ(TargetPath("/v1/documents/a/b?x=1"), "/v1/documents/a/b");
  EXPECT_EQ(TargetPath("/healthz"), "/healthz");
}

TEST(TargetTest, DecodesSegmentsAfterSplitting) {
  struct Case {
    std::string encoded;
    std::vector<std::string> segments;
  };
  const std::vector<Case> cases = {
      {"users/u1", {"users", "u1"}},
      {"users/u%201", {"users", "u 1"}},
      {"c/%E2%9C%93", {"c", "\xE2\x9C\x93"}},
      {"c/100%25", {"c", "100%"}},
      {"c/a+b", {"c", "a+b"}},  // "+" is not a space in a path
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoded);
    auto path = DecodeResourcePath(c.encoded);
    ASSERT_TRUE(path.ok()) << path.status().ToString();
    EXPECT_EQ(path->segments(), c.segments);
  }
}

TEST(TargetTest, RefusesBadSegments) {
  // "users/a%2Fb" splits into only two segments; its decoded id "a/b" is what gets refused. "%"
  // and "%4" lack two hex digits.
  for (const std::string encoded :
       {"", "users/", "/users", "users//u1", "users/%2E", "users/%2e%2E", "users/a%2Fb", "users/%",
        "users/%4", "users/%zz", "users/%FF"}) {
    SCOPED_TRACE(encoded);
    EXPECT_EQ(DecodeResourcePath(encoded).status().code(), Code::kInvalidArgument);
  }
}

}  // namespace
}  // namespace lyravine::http
