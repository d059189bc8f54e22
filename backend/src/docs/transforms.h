// Field transforms applied at commit on top of a write's own fields.
#pragma once

#include <cstdint>

#include "core/status.h"
#include "core/value.h"
#include "docs/write.h"

namespace lyravine::docs {

// Checks a transform's shape: a non-empty field path, a number for increment and an array for
// array union and removal. Invalid-argument otherwise.
Status ValidateTransform(const FieldTransform& transform);

// Applies `transform` to `fields`, reading the field's current value there.
// `commit_time` is the value of a server timestamp.
// REQUIRES: ValidateTransform(transform).ok().
void ApplyTransform(const FieldTransform& transform, Timestamp commit_time, Map& fields);

// `current` plus `operand`: integers stay integers and saturate at the int64 bounds; a double
// on either side makes the sum a double; a missing or non-number `current` counts as 0, which
// leaves the operand itself.
Value Increment(const Value* current, const Value& operand);

// `current` (an empty array when it is not one) with each element of `elements` appended that
// it does not already hold.
Array ArrayUnion(const Value* current, const Array& elements);

// `current` (an empty array when it is not one) without every element equal to one of
// `elements`.
Array ArrayRemove(const Value* current, const Array& elements);

}  // namespace lyravine::docs
