/*
 * Table-tests ResourcePath::Parse over valid and invalid paths and their document or collection
 * classification. Also checks the parity rules of ParseDocument and ParseCollection and that
 * Parent drops the last segment.
 */
#include "core/resource_path.h"

#include <gtest/gtest.h>

namespace lyravine {
namespace {

TEST(ResourcePath, ParseTable) {
  struct Case {
    std::string text;
    bool valid;
    bool document;
  };
  // The 1500/1501 pair pins the id length limit at its edge; a repeated id is fine, and five
  // segments make a collection.
  const std::vector<Case> cases = {
      {"users", true, false},
      {"users/u1", true, true},
      {"users/u1/songs/s1/saved_by/u2", true, true},
      {"users/u1/notifications/follow/follow", true, false},
      {"", false, false},
      {"/users", false, false},
      {"users/", false, false},
      {"users//u1", false, false},
      {"users/.", false, false},
      {"users/..", false, false},
      {"users/" + std::string(1501, 'x'), false, false},
      {"users/" + std::string(1500, 'x'), true, true},
      {"users/\xFF", false, false},
  };
  for (const Case& c : cases) {
    auto parsed = ResourcePath::Parse(c.text);
    // Messages show 40 characters so that the 1500-byte cases stay readable.
    EXPECT_EQ(parsed.ok(), c.valid) << c.text.substr(0, 40);
    if (parsed.ok()) {
      EXPECT_EQ(parsed->is_document(), c.document) << c.text.substr(0, 40);
    }
  }
  EXPECT_FALSE(ResourcePath::ParseDocument("users").ok());
  EXPECT_FALSE(ResourcePath::ParseCollection("users/u1").ok());
  EXPECT_EQ(ResourcePath::ParseDocument("a/b/c/d")->Parent().ToString(), "a/b/c");
}

}  // namespace
}  // namespace lyravine
