// Field paths inside a document: "counts.2", "reactionCounts.🔥", "`a.b`.c".
// Segments are split on "."; a segment holding ".", "`" or "\" is written in backticks
// with "\" escaping "`" and "\".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/status.h"
#include "core/value.h"

namespace lyravine {

class FieldPath {
 public:
  FieldPath() = default;
  explicit FieldPath(std::vector<std::string> segments) : segments_(std::move(segments)) {}

  // Parses the dotted form; empty segments, unbalanced backticks, dangling escapes and
  // invalid UTF-8 are errors.
  static Result<FieldPath> Parse(std::string_view text);

  const std::vector<std::string>& segments() const { return segments_; }
  bool empty() const { return segments_.empty(); }

  // The canonical dotted form; Parse(p.ToString()) == p.
  std::string ToString() const;

  // True when `other` equals this path or lies below it.
  bool IsPrefixOf(const FieldPath& other) const;

  friend bool operator==(const FieldPath&, const FieldPath&) = default;
  friend auto operator<=>(const FieldPath&, const FieldPath&) = default;

 private:
  std::vector<std::string> segments_;
};

// The value at `path`, or nullptr when a segment is missing or crosses a non-map.
const Value* GetField(const Map& fields, const FieldPath& path);

// Stores `value` at `path`, creating maps on the way and replacing non-maps that stand in it.
void SetField(Map& fields, const FieldPath& path, Value value);

// Removes the field at `path`; a missing path is not an error.
void DeleteField(Map& fields, const FieldPath& path);

// Every leaf path of `fields` (a non-empty map is not a leaf; an empty map is), in order.
std::vector<FieldPath> LeafPaths(const Map& fields);

}  // namespace lyravine
