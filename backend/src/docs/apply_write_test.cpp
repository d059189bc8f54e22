/*
 * Tests the write functions through tables. ApplyWrite runs over each kind, merge mode and
 * precondition against a stored song or no document, and one test checks the order of transforms.
 * Other tests cover the writes ValidateWrite refuses and accepts, the commit size limit, and
 * CheckDocumentLimits' depth and byte limits. Helpers build writes that all target songs/s1.
 */
#include "docs/apply_write.h"

#include <gtest/gtest.h>

#include <string>

#include "core/field_path.h"
#include "core/limits.h"
#include "core/value_codec.h"
#include "docs/test_writes.h"

namespace lyravine::docs {
namespace {

// Server-timestamp transforms write this value, so results compare exactly.
constexpr Timestamp kCommitTime{1765764576000000};

// Mask entries are dotted strings parsed by FieldForTest and matter only with Write::Merge::kMask.
Write Set(Map fields, Write::Merge merge = Write::Merge::kNone,
          const std::vector<std::string>& mask = {}) {
  Write write{
      .kind = Write::Kind::kSet, .path = PathForTest("songs/s1"), .fields = std::move(fields)};
  write.merge = merge;
  for (const std::string& field : mask) write.merge_mask.push_back(FieldForTest(field));
  return write;
}

// A write with no data, for delete and verify rows.
Write OfKind(Write::Kind kind, Precondition precondition = {}) {
  return Write{.kind = kind, .path = PathForTest("songs/s1"), .precondition = precondition};
}

Write WithPrecondition(Write write, Precondition precondition) {
  write.precondition = precondition;
  return write;
}

// When code is not kOk, after is not checked.
struct ApplyCase {
  std::string name;
  Write write;
  std::optional<Map> stored;  // stored at version 3
  Code code;
  std::optional<Map> after;
};

TEST(ApplyWrite, Table) {
  const Map song = {{"title", "Intro"}, {"plays", 4}, {"meta", Map{{"bpm", 90}, {"key", "C"}}}};
  // Rows with a stored document are always at version 3, so a verify with version 3 passes while
  // 2, 4 and 0 abort, and an absent row counts as version 0. An update through "title.lower"
  // replaces the string title with a map.
  const std::vector<ApplyCase> cases = {
      {"set creates", Set({{"a", 1}}), std::nullopt, Code::kOk, Map{{"a", 1}}},
      {"set replaces every field", Set({{"a", 1}}), song, Code::kOk, Map{{"a", 1}}},
      {"merge all is deep", Set({{"meta", Map{{"bpm", 120}, {"mood", Map{}}}}}, Write::Merge::kAll),
       song, Code::kOk,
       Map{{"title", "Intro"},
           {"plays", 4},
           {"meta", Map{{"bpm", 120}, {"key", "C"}, {"mood", Map{}}}}}},
      {"merge all with an empty map replaces it", Set({{"meta", Map{}}}, Write::Merge::kAll), song,
       Code::kOk, Map{{"title", "Intro"}, {"plays", 4}, {"meta", Map{}}}},
      {"merge all creates", Set({{"a", 1}}, Write::Merge::kAll), std::nullopt, Code::kOk,
       Map{{"a", 1}}},
      {"merge mask takes only masked paths",
       Set({{"title", "New"}, {"plays", 99}, {"meta", Map{{"key", "D"}}}}, Write::Merge::kMask,
           {"title", "meta.key"}),
       song, Code::kOk,
       Map{{"title", "New"}, {"plays", 4}, {"meta", Map{{"bpm", 90}, {"key", "D"}}}}},
      {"merge mask path without a value", Set({{"title", "New"}}, Write::Merge::kMask, {"plays"}),
       song, Code::kInvalidArgument, std::nullopt},
      {"update dotted numeric segment", UpdateForTest("songs/s1", {{"counts.2", 7}}),
       Map{{"counts", Map{{"1", 4}}}}, Code::kOk, Map{{"counts", Map{{"1", 4}, {"2", 7}}}}},
      {"update emoji segment creates the map", UpdateForTest("songs/s1", {{"reactionCounts.🔥", 1}}),
       Map{{"x", 0}}, Code::kOk, Map{{"x", 0}, {"reactionCounts", Map{{"🔥", 1}}}}},
      {"update backticked segment", UpdateForTest("songs/s1", {{"`a.b`.c", true}}), Map{},
       Code::kOk, Map{{"a.b", Map{{"c", true}}}}},
      {"update replaces a non-map on the way",
       UpdateForTest("songs/s1", {{"title.lower", "intro"}}), song, Code::kOk,
       Map{{"title", Map{{"lower", "intro"}}}, {"plays", 4}, {"meta", song.at("meta")}}},
      {"update of an absent document", UpdateForTest("songs/s1", {{"a", 1}}), std::nullopt,
       Code::kNotFound, std::nullopt},
      {"delete existing", OfKind(Write::Kind::kDelete), song, Code::kOk, std::nullopt},
      {"delete absent", OfKind(Write::Kind::kDelete), std::nullopt, Code::kOk, std::nullopt},
      {"verify keeps the document", OfKind(Write::Kind::kVerify, {.version = 3}), song, Code::kOk,
       song},
      {"verify absent at version 0", OfKind(Write::Kind::kVerify, {.version = 0}), std::nullopt,
       Code::kOk, std::nullopt},
      {"verify version unmet", OfKind(Write::Kind::kVerify, {.version = 2}), song, Code::kAborted,
       std::nullopt},
      {"verify version 0 on existing", OfKind(Write::Kind::kVerify, {.version = 0}), song,
       Code::kAborted, std::nullopt},
      {"exists true unmet", WithPrecondition(Set({{"a", 1}}), {.exists = true}), std::nullopt,
       Code::kNotFound, std::nullopt},
      {"exists false unmet", WithPrecondition(Set({{"a", 1}}), {.exists = false}), song,
       Code::kAlreadyExists, std::nullopt},
      {"exists false met", WithPrecondition(Set({{"a", 1}}), {.exists = false}), std::nullopt,
       Code::kOk, Map{{"a", 1}}},
      {"delete with version unmet", OfKind(Write::Kind::kDelete, {.version = 4}), song,
       Code::kAborted, std::nullopt},
  };
  for (const ApplyCase& c : cases) {
    // Every row must pass ValidateWrite first, since ApplyWrite requires it.
    ASSERT_TRUE(ValidateWrite(c.write).ok()) << c.name;
    std::optional<Document> stored;
    // The version preconditions in the rows are measured against this version 3.
    if (c.stored) stored = Document{.path = c.write.path, .fields = *c.stored, .version = 3};
    auto result = ApplyWrite(c.write, stored ? &*stored : nullptr, kCommitTime);
    ASSERT_EQ(result.status().code(), c.code) << c.name << ": " << result.status().ToString();
    // Failing rows stop after the code check.
    if (!result.ok()) continue;
    // Delete, and verify of an absent document, leave no fields.
    ASSERT_EQ(result->has_value(), c.after.has_value()) << c.name;
    if (c.after) {
      // Compared as encoded text, since Value equality treats 1 and 1.0 as equal while the text
      // keeps them apart.
      EXPECT_EQ(EncodeFields(**result), EncodeFields(*c.after)) << c.name;
    }
  }
}

TEST(ApplyWrite, TransformsRunAfterTheWriteOwnFields) {
  // The update sets plays to 10; the transforms then raise total from 5 to 6 and write kCommitTime
  // to at, which the stored document lacks.
  Write write = UpdateForTest("songs/s1", {{"plays", 10}});
  write.transforms.push_back({FieldForTest("total"), FieldTransform::Kind::kIncrement, 1});
  write.transforms.push_back({FieldForTest("at"), FieldTransform::Kind::kServerTimestamp, {}});
  // Version 1 with no precondition, so the version plays no part here.
  const Document stored{.fields = {{"plays", 1}, {"total", 5}}, .version = 1};
  auto result = ApplyWrite(write, &stored, kCommitTime);
  ASSERT_TRUE(result.ok()) << result.status().ToString();
  EXPECT_EQ(EncodeFields(**result),
            EncodeFields({{"plays", 10}, {"total", 6}, {"at", kCommitTime}}));
}

struct InvalidCase {
  std::string name;
  Write write;
};

// An increment by 1 is enough to trigger the kind and overlap checks.
Write WithTransform(Write write, const std::string& field) {
  return WithTransformForTest(std::move(write), field, FieldTransform::Kind::kIncrement, 1);
}

TEST(ValidateWrite, RefusesTable) {
  Write collection_path = Set({});
  collection_path.path = PathForTest("songs");
  Write empty_update = UpdateForTest("songs/s1", {});
  // A default FieldPath is empty, so the update's only path is empty.
  empty_update.updates.emplace_back(FieldPath(), 1);
  // The overlap rows reach different branches of Overlaps. Equal paths, and a transform above
  // "m.n", hit the lower_bound lookup. A transform below an updated "m" hits the ancestor loop.
  const std::vector<InvalidCase> cases = {
      {"collection path", collection_path},
      {"empty update path", empty_update},
      {"transform on delete", WithTransform(OfKind(Write::Kind::kDelete), "n")},
      {"transform on verify", WithTransform(OfKind(Write::Kind::kVerify), "n")},
      {"update and transform on one field",
       WithTransform(UpdateForTest("songs/s1", {{"n", 1}}), "n")},
      {"transform below an updated map",
       WithTransform(UpdateForTest("songs/s1", {{"m", Map{}}}), "m.n")},
      {"transform above an updated field",
       WithTransform(UpdateForTest("songs/s1", {{"m.n", 1}}), "m")},
      {"transform on a merged leaf",
       WithTransform(Set({{"m", Map{{"n", 1}}}}, Write::Merge::kAll), "m.n")},
      {"transform on a masked path",
       WithTransform(Set({{"m", 1}}, Write::Merge::kMask, {"m"}), "m")},
  };
  for (const InvalidCase& c : cases) {
    EXPECT_EQ(ValidateWrite(c.write).code(), Code::kInvalidArgument) << c.name;
  }
}

TEST(ValidateWrite, AcceptsTransformsBesideTheirOwnFields) {
  // No transform here overlaps: m.b is neither equal to, above nor below m.a or mb. A merged set
  // masks only its leaf m.a, and a plain set masks nothing.
  const std::vector<Write> writes = {
      WithTransform(UpdateForTest("songs/s1", {{"m.a", 1}, {"mb", 2}}), "m.b"),
      WithTransform(Set({{"m", Map{{"a", 1}}}}, Write::Merge::kAll), "m.b"),
      WithTransform(Set({{"n", 1}}), "n"),  // a plain set replaces the document first
  };
  for (const Write& write : writes) EXPECT_TRUE(ValidateWrite(write).ok());
}

TEST(ValidateWrites, CountLimit) {
  // Exactly the limit passes; one write more fails.
  std::vector<Write> writes(limits::kMaxWritesPerCommit, Set({{"a", 1}}));
  EXPECT_TRUE(ValidateWrites(writes).ok());
  writes.push_back(Set({{"a", 1}}));
  EXPECT_EQ(ValidateWrites(writes).code(), Code::kInvalidArgument);
}

TEST(CheckDocumentLimits, SizeAndDepth) {
  const ResourcePath path = PathForTest("songs/s1");
  Value deep = 1;
  // This gives depth exactly kMaxValueDepth, which is allowed; one more array goes over.
  for (int i = 0; i < limits::kMaxValueDepth; ++i) deep = Array{deep};
  EXPECT_TRUE(CheckDocumentLimits(path, {{"d", deep}}, 10).ok());
  const Status too_deep = CheckDocumentLimits(path, {{"d", Array{deep}}}, 10);
  EXPECT_EQ(too_deep.code(), Code::kInvalidArgument);
  // The message names the field.
  EXPECT_NE(too_deep.message().find("\"d\""), std::string::npos) << too_deep.message();

  // With no fields only the byte size matters. At the limit it passes, and one byte over gives
  // resource-exhausted naming the path and the size.
  EXPECT_TRUE(CheckDocumentLimits(path, {}, limits::kMaxDocumentBytes).ok());
  const Status too_big = CheckDocumentLimits(path, {}, limits::kMaxDocumentBytes + 1);
  EXPECT_EQ(too_big.code(), Code::kResourceExhausted);
  EXPECT_NE(too_big.message().find("songs/s1"), std::string::npos) << too_big.message();
  EXPECT_NE(too_big.message().find(std::to_string(limits::kMaxDocumentBytes + 1)),
            std::string::npos)
      << too_big.message();
}

}  // namespace
}  // namespace lyravine::docs
