/*
 * Table tests for the field transforms. Each case starts from a field map, applies one transform
 * at a fixed commit time, and compares the encoded result with the expected map. The cases cover
 * integer and double increments with saturation, the equality rules of union and remove, server
 * timestamps and deletes of nested fields. A second table checks that ValidateTransform refuses
 * operands of the wrong kind and an empty field path.
 */
#include "docs/transforms.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "core/field_path.h"
#include "core/value_codec.h"

namespace lyravine::docs {
namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
// A fixed commit time, so the server-timestamp case can expect an exact value.
constexpr Timestamp kTransformTime{1765764576000000};

// Parses `field` with an unchecked value(), so every field text in the tables must be a valid
// path.
FieldTransform Make(const std::string& field, FieldTransform::Kind kind, Value operand = {}) {
  return FieldTransform{FieldPath::Parse(field).value(), kind, std::move(operand)};
}

// One row of the apply table; `name` is printed with any failing expectation.
struct TransformCase {
  std::string name;
  Map before;
  FieldTransform transform;
  Map after;
};

TEST(Transforms, ApplyTable) {
  using Kind = FieldTransform::Kind;
  // Worked rows: kMax - 1 incremented by 5 clamps to kMax. In "nested missing", `c` holds a
  // string, so incrementing c.2 replaces it with the map {2: 1}. In "union treats 1.0 as 1", Value
  // equality finds 1 in [1.0], so nothing is appended and the double stays. In "remove every equal
  // element", both 1 and 1.0 are removed.
  const std::vector<TransformCase> cases = {
      {"int plus int", {{"n", 2}}, Make("n", Kind::kIncrement, 3), {{"n", 5}}},
      {"int plus double", {{"n", 2}}, Make("n", Kind::kIncrement, 0.5), {{"n", 2.5}}},
      {"double plus int", {{"n", 1.5}}, Make("n", Kind::kIncrement, 1), {{"n", 2.5}}},
      {"saturates at max", {{"n", kMax - 1}}, Make("n", Kind::kIncrement, 5), {{"n", kMax}}},
      {"saturates at min", {{"n", kMin + 1}}, Make("n", Kind::kIncrement, -5), {{"n", kMin}}},
      {"missing counts as zero", {}, Make("n", Kind::kIncrement, 7), {{"n", 7}}},
      {"string counts as zero", {{"n", "x"}}, Make("n", Kind::kIncrement, 7), {{"n", 7}}},
      {"nested missing", {{"c", "s"}}, Make("c.2", Kind::kIncrement, 1), {{"c", Map{{"2", 1}}}}},
      {"union skips present and repeated",
       {{"a", Array{1, 2}}},
       Make("a", Kind::kArrayUnion, Array{2, 3, 3}),
       {{"a", Array{1, 2, 3}}}},
      {"union treats 1.0 as 1",
       {{"a", Array{1.0}}},
       Make("a", Kind::kArrayUnion, Array{1}),
       {{"a", Array{1.0}}}},
      {"union keeps existing duplicates",
       {{"a", Array{"x", "x"}}},
       Make("a", Kind::kArrayUnion, Array{"y"}),
       {{"a", Array{"x", "x", "y"}}}},
      {"union replaces a non-array",
       {{"a", "text"}},
       Make("a", Kind::kArrayUnion, Array{1}),
       {{"a", Array{1}}}},
      {"remove every equal element",
       {{"a", Array{1, 2, 1.0, 3, 1}}},
       Make("a", Kind::kArrayRemove, Array{1}),
       {{"a", Array{2, 3}}}},
      {"remove maps by value",
       {{"a", Array{Map{{"k", 1}}, Map{{"k", 2}}}}},
       Make("a", Kind::kArrayRemove, Array{Map{{"k", 1}}}),
       {{"a", Array{Map{{"k", 2}}}}}},
      {"remove from a non-array",
       {{"a", 5}},
       Make("a", Kind::kArrayRemove, Array{5}),
       {{"a", Array{}}}},
      {"remove from missing", {}, Make("a", Kind::kArrayRemove, Array{5}), {{"a", Array{}}}},
      {"server timestamp", {{"t", 1}}, Make("t", Kind::kServerTimestamp), {{"t", kTransformTime}}},
      {"delete nested field",
       {{"m", Map{{"a", 1}, {"b", 2}}}},
       Make("m.a", Kind::kDelete),
       {{"m", Map{{"b", 2}}}}},
      {"delete missing field", {{"x", 1}}, Make("y.z", Kind::kDelete), {{"x", 1}}},
  };
  for (const TransformCase& c : cases) {
    // ASSERT rather than EXPECT, because ApplyTransform requires a transform that validates.
    ASSERT_TRUE(ValidateTransform(c.transform).ok()) << c.name;
    Map fields = c.before;
    // Works on a copy, so `c.before` stays intact for the failure message.
    ApplyTransform(c.transform, kTransformTime, fields);
    // The encoding tells integers from doubles, which Value equality does not.
    EXPECT_EQ(EncodeFields(fields), EncodeFields(c.after)) << c.name;
  }
}

TEST(Transforms, ValidateRefusesBadOperandsTable) {
  using Kind = FieldTransform::Kind;
  // Each row has one fault: a string or a null operand for increment, an integer for union, a map
  // for remove, and an empty field path for delete, which needs no operand.
  const std::vector<FieldTransform> bad = {
      Make("n", Kind::kIncrement, "1"),
      Make("n", Kind::kIncrement, Value()),
      Make("a", Kind::kArrayUnion, 1),
      Make("a", Kind::kArrayRemove, Map{}),
      FieldTransform{FieldPath(), Kind::kDelete, {}},
  };
  for (const FieldTransform& transform : bad) {
    // Only the code is compared, not the message; the field text is printed to identify a failing
    // row.
    EXPECT_EQ(ValidateTransform(transform).code(), Code::kInvalidArgument)
        << transform.field.ToString();
  }
}

}  // namespace
}  // namespace lyravine::docs
