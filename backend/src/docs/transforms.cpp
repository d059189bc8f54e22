/*
 * Carries out the field transforms a commit applies after a write's own fields. ValidateTransform
 * checks the operand's kind once. ApplyTransform then reads the field's current value from
 * `fields` and stores the commit time, or what Increment, ArrayUnion or ArrayRemove compute from
 * that value, or deletes the field. The helpers treat a missing or wrong-kind current value as
 * zero or as an empty array rather than failing.
 */
#include "docs/transforms.h"

#include <algorithm>
#include <limits>

#include "core/field_path.h"

namespace lyravine::docs {
namespace {

// For example, (kMax - 1) + 5 overflows; `b` is positive, so the result is kMax.
int64_t SaturatingAdd(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  // Overflow happens only when both have the same sign, so `b` tells which bound was crossed.
  return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

bool Contains(const Array& values, const Value& value) {
  // A linear scan using Value equality, so union and remove take time proportional to the product
  // of the two array sizes.
  return std::find(values.begin(), values.end(), value) != values.end();
}

}  // namespace

Status ValidateTransform(const FieldTransform& transform) {
  if (transform.field.empty()) return InvalidArgument("a transform needs a field path");
  switch (transform.kind) {
    case FieldTransform::Kind::kIncrement:
      if (!transform.operand.is_number()) {
        return InvalidArgument("increment of \"" + transform.field.ToString() +
                               "\" needs a number operand");
      }
      break;
    case FieldTransform::Kind::kArrayUnion:
    case FieldTransform::Kind::kArrayRemove:
      if (!transform.operand.is_array()) {
        return InvalidArgument("array transform of \"" + transform.field.ToString() +
                               "\" needs an array operand");
      }
      break;
    case FieldTransform::Kind::kServerTimestamp:
    case FieldTransform::Kind::kDelete:
      break;
  }
  return Status::Ok();
}

Value Increment(const Value* current, const Value& operand) {
  // A missing or non-number field counts as zero, so the operand comes back as it is, keeping its
  // integer or double kind: "x" incremented by 7 gives the integer 7.
  if (current == nullptr || !current->is_number()) return operand;
  if (current->is_integer() && operand.is_integer()) {
    return SaturatingAdd(current->integer(), operand.integer());
  }
  // A double on either side: the sum goes through number(), so 2 + 0.5 gives 2.5.
  return current->number() + operand.number();
}

Array ArrayUnion(const Value* current, const Array& elements) {
  Array result = current != nullptr && current->is_array() ? current->array() : Array{};
  for (const Value& element : elements) {
    // Each element is checked against the growing result, so repeats within `elements` are added
    // once: [1, 2] with [2, 3, 3] gives [1, 2, 3]. Duplicates already in `current` stay.
    if (!Contains(result, element)) result.push_back(element);
  }
  return result;
}

Array ArrayRemove(const Value* current, const Array& elements) {
  Array result = current != nullptr && current->is_array() ? current->array() : Array{};
  std::erase_if(result, [&](const Value& element) { return Contains(elements, element); });
  return result;
}

void ApplyTransform(const FieldTransform& transform, Timestamp commit_time, Map& fields) {
  // `current` points into `fields` and is read while the new value is built; that value is
  // computed before SetField runs, so the pointer is not used after the map changes.
  const Value* current = GetField(fields, transform.field);
  switch (transform.kind) {
    case FieldTransform::Kind::kServerTimestamp:
      SetField(fields, transform.field, commit_time);
      return;
    case FieldTransform::Kind::kIncrement:
      SetField(fields, transform.field, Increment(current, transform.operand));
      return;
    case FieldTransform::Kind::kArrayUnion:
      // operand.array() relies on ValidateTransform having confirmed an array operand.
      SetField(fields, transform.field, ArrayUnion(current, transform.operand.array()));
      return;
    case FieldTransform::Kind::kArrayRemove:
      SetField(fields, transform.field, ArrayRemove(current, transform.operand.array()));
      return;
    case FieldTransform::Kind::kDelete:
      DeleteField(fields, transform.field);
      return;
  }
}

}  // namespace lyravine::docs
