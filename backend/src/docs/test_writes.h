// Test helper: short builders for writes and paths, for the tests of the commit layer.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/field_path.h"
#include "core/resource_path.h"
#include "docs/write.h"

namespace lyravine::docs {

// Calls value() without checking the result, so `text` must parse as a path; every builder below
// gets its path through here.
inline ResourcePath PathForTest(const std::string& text) {
  return ResourcePath::Parse(text).value();
}

inline FieldPath FieldForTest(const std::string& text) { return FieldPath::Parse(text).value(); }

// With no `precondition` argument the set carries an empty one, with neither an exists nor a
// version condition.
inline Write SetForTest(const std::string& path, Map fields, Precondition precondition = {}) {
  return Write{.kind = Write::Kind::kSet,
               .path = PathForTest(path),
               .fields = std::move(fields),
               .precondition = precondition};
}

inline Write UpdateForTest(const std::string& path,
                           const std::vector<std::pair<std::string, Value>>& updates,
                           Precondition precondition = {}) {
  // Each field text is parsed as a FieldPath, and the updates keep the order they were given in.
  Write write{.kind = Write::Kind::kUpdate, .path = PathForTest(path)};
  for (const auto& [field, value] : updates) {
    write.updates.emplace_back(FieldForTest(field), value);
  }
  write.precondition = precondition;
  return write;
}

inline Write DeleteForTest(const std::string& path, Precondition precondition = {}) {
  return Write{
      .kind = Write::Kind::kDelete, .path = PathForTest(path), .precondition = precondition};
}

// Takes `write` by value and returns it with one transform appended, so calls nest, as in
// WithTransformForTest(SetForTest(...), "n", kIncrement, 1). The operand defaults to an empty
// Value, which suits server timestamp and delete. Nothing is validated here.
inline Write WithTransformForTest(Write write, const std::string& field, FieldTransform::Kind kind,
                                  Value operand = {}) {
  write.transforms.push_back({FieldForTest(field), kind, std::move(operand)});
  return write;
}

}  // namespace lyravine::docs
