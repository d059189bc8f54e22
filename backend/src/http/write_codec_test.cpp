/*
 * Checks the commit and batch-read decoders. One body covers every write kind, transform and merge
 * form. A table of refusals checks each error for invalid-argument and for the place its message
 * starts with. Further tests cover the commit size limit at its boundary and document-only paths
 * in batch reads.
 */
#include "http/write_codec.h"

#include <gtest/gtest.h>

#include "core/value_codec.h"

namespace lyravine::http {
namespace {

using nlohmann::json;

// Wraps a JSON array literal in {"writes": ...} to keep the cases short; json::parse throws on
// malformed text instead of returning an error.
Result<std::vector<docs::Write>> Parse(const std::string& writes) {
  return ParseCommitRequest(json::parse(R"({"writes":)" + writes + "}"));
}

TEST(WriteCodecTest, DecodesEveryKindOfWrite) {
  // "`x.y`" is one backquoted segment and "counts.2" is two segments. The verify write gives both
  // precondition fields at once.
  auto writes = Parse(R"([
    {"set":"users/u1","fields":{"a":{"b":1}},"merge":["a.b","`x.y`"],
     "precondition":{"exists":true}},
    {"set":"users/u2","fields":{},"merge":true},
    {"update":"users/u1","fields":{"counts.2":5,"`a.b`":1.5},
     "transforms":[{"field":"n","increment":2},{"field":"t","serverTimestamp":true},
                   {"field":"tags","arrayUnion":["x"]},{"field":"tags","arrayRemove":[1]},
                   {"field":"old","delete":true}],
     "precondition":{"version":7}},
    {"delete":"users/u3"},
    {"verify":"users/u4","precondition":{"version":0,"exists":false}}])");
  ASSERT_TRUE(writes.ok()) << writes.status().ToString();
  ASSERT_EQ(writes->size(), 5u);

  const docs::Write& set = (*writes)[0];
  EXPECT_EQ(set.kind, docs::Write::Kind::kSet);
  EXPECT_EQ(set.path.ToString(), "users/u1");
  EXPECT_EQ(EncodeFields(set.fields), R"({"a":{"b":1}})");
  EXPECT_EQ(set.merge, docs::Write::Merge::kMask);
  ASSERT_EQ(set.merge_mask.size(), 2u);
  // The backquotes keep the dot inside a single mask segment.
  EXPECT_EQ(set.merge_mask[1].segments(), std::vector<std::string>{"x.y"});
  EXPECT_EQ(set.precondition.exists, true);
  // merge true is accepted even with an empty fields object.
  EXPECT_EQ((*writes)[1].merge, docs::Write::Merge::kAll);

  const docs::Write& update = (*writes)[2];
  EXPECT_EQ(update.kind, docs::Write::Kind::kUpdate);
  ASSERT_EQ(update.updates.size(), 2u);
  // Object keys arrive sorted: "`a.b`" before "counts.2".
  EXPECT_EQ(update.updates[0].first.segments(), std::vector<std::string>{"a.b"});
  // 1.5 decodes as a double and 5 as an integer, so number types survive decoding.
  EXPECT_TRUE(update.updates[0].second.is_double());
  EXPECT_EQ(update.updates[1].first.segments(), (std::vector<std::string>{"counts", "2"}));
  EXPECT_TRUE(update.updates[1].second.is_integer());
  using Kind = docs::FieldTransform::Kind;
  ASSERT_EQ(update.transforms.size(), 5u);
  EXPECT_EQ(update.transforms[0].kind, Kind::kIncrement);
  // The increment operand is kept as given, here Value(2).
  EXPECT_EQ(update.transforms[0].operand, Value(2));
  EXPECT_EQ(update.transforms[1].kind, Kind::kServerTimestamp);
  EXPECT_EQ(update.transforms[2].kind, Kind::kArrayUnion);
  // The arrayUnion operand is the whole array held as one Value.
  EXPECT_EQ(update.transforms[2].operand, Value(Array{Value("x")}));
  EXPECT_EQ(update.transforms[3].kind, Kind::kArrayRemove);
  EXPECT_EQ(update.transforms[4].kind, Kind::kDelete);
  EXPECT_EQ(update.transforms[4].field.ToString(), "old");
  EXPECT_EQ(update.precondition.version, 7);

  EXPECT_EQ((*writes)[3].kind, docs::Write::Kind::kDelete);
  const docs::Write& verify = (*writes)[4];
  EXPECT_EQ(verify.kind, docs::Write::Kind::kVerify);
  // Version 0 and exists false are both kept, because presence is what counts, not truth.
  EXPECT_EQ(verify.precondition.version, 0);
  EXPECT_EQ(verify.precondition.exists, false);
}

TEST(WriteCodecTest, RefusalsNameTheOffendingPlace) {
  struct Case {
    std::string body;
    std::string message_start;
  };
  // Each message_start is compared as a prefix, so each case pins only the place and as much
  // wording as it needs. For example, "writes[1].delete: " shows the path "a" is refused at its
  // own index.
  const std::vector<Case> cases = {
      {R"({})", "writes: missing"},
      {R"({"writes":[],"x":1})", "body: unknown key \"x\""},
      {R"({"writes":[1]})", "writes[0]: expected an object"},
      {R"({"writes":[{}]})", "writes[0]: needs one of"},
      {R"({"writes":[{"set":"a/b","update":"a/b"}]})", "writes[0]: has both"},
      {R"({"writes":[{"delete":"a/b"},{"delete":"a"}]})", "writes[1].delete: "},
      {R"({"writes":[{"delete":5}]})", "writes[0].delete: expected a string, got a number"},
      {R"({"writes":[{"delete":"a/b","fields":{}}]})", "writes[0]: unknown key \"fields\""},
      {R"({"writes":[{"set":"a/b","fields":[]}]})", "writes[0].fields: "},
      {R"({"writes":[{"set":"a/b","merge":"yes"}]})", "writes[0].merge: "},
      {R"({"writes":[{"set":"a/b","merge":["a..b"]}]})", "writes[0].merge[0]: "},
      {R"({"writes":[{"update":"a/b","fields":{"":1}}]})", "writes[0].fields.\"\": "},
      {R"({"writes":[{"update":"a/b","transforms":{}}]})",
       "writes[0].transforms: expected an array"},
      {R"({"writes":[{"update":"a/b","transforms":[{"increment":1}]}]})",
       "writes[0].transforms[0].field: missing"},
      {R"({"writes":[{"update":"a/b","transforms":[{"field":"n"}]}]})",
       "writes[0].transforms[0]: needs exactly one"},
      {R"({"writes":[{"update":"a/b","transforms":[{"field":"n","increment":[1]}]}]})",
       "writes[0].transforms[0].increment: expected a number"},
      {R"({"writes":[{"update":"a/b","transforms":[{"field":"n","serverTimestamp":false}]}]})",
       "writes[0].transforms[0].serverTimestamp: expected true"},
      {R"({"writes":[{"update":"a/b","transforms":[{"field":"n","arrayUnion":1}]}]})",
       "writes[0].transforms[0].arrayUnion: expected an array"},
      {R"({"writes":[{"verify":"a/b"}]})", "writes[0].precondition: missing"},
      {R"({"writes":[{"verify":"a/b","precondition":{}}]})", "writes[0].precondition: needs"},
      {R"({"writes":[{"verify":"a/b","precondition":{"version":-1}}]})",
       "writes[0].precondition.version: must not be negative"},
      {R"({"writes":[{"verify":"a/b","precondition":{"exists":1}}]})",
       "writes[0].precondition.exists: expected a boolean"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    auto writes = ParseCommitRequest(json::parse(c.body));
    ASSERT_FALSE(writes.ok());
    EXPECT_EQ(writes.status().code(), Code::kInvalidArgument);
    // Compares only the leading characters, so wording after the place may change without breaking
    // the test.
    EXPECT_EQ(writes.status().message().substr(0, c.message_start.size()), c.message_start)
        << writes.status().message();
  }
}

// 500 writes pass and 501 fail, so the bound is inclusive; the message check ties this test to a
// limit of 500.
TEST(WriteCodecTest, CommitsHoldAtMost500Writes) {
  json writes = json::array();
  // Delete writes need only a path, which keeps each entry minimal.
  for (int i = 0; i < 500; ++i) writes.push_back({{"delete", "a/" + std::to_string(i)}});
  EXPECT_TRUE(ParseCommitRequest({{"writes", writes}}).ok());
  writes.push_back({{"delete", "a/x"}});
  auto refused = ParseCommitRequest({{"writes", writes}});
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.status().message().find("at most 500"), std::string::npos);
}

TEST(WriteCodecTest, BatchGetTakesDocumentPathsOnly) {
  auto paths = ParseBatchGetRequest(json::parse(R"({"paths":["a/1","a/1/b/2"]})"));
  ASSERT_TRUE(paths.ok());
  EXPECT_EQ((*paths)[1].ToString(), "a/1/b/2");
  // "a/1/b" names a collection, so it is refused at index 1.
  auto refused = ParseBatchGetRequest(json::parse(R"({"paths":["a/1","a/1/b"]})"));
  ASSERT_FALSE(refused.ok());
  // The first 9 characters pin only the index, "paths[1]:".
  EXPECT_EQ(refused.status().message().substr(0, 9), "paths[1]:");
}

}  // namespace
}  // namespace lyravine::http
