// The writes a commit is made of.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/field_path.h"
#include "core/resource_path.h"
#include "core/value.h"

namespace lyravine::docs {

// Conditions on the stored document checked at commit; a failed one fails the whole commit.
struct Precondition {
  std::optional<bool> exists;      // the document exists (true) or is absent (false)
  std::optional<int64_t> version;  // the document's version equals this; 0 means absent
};

// Changes applied at commit to the stored value of one field, after the write's own fields.
struct FieldTransform {
  enum class Kind {
    kServerTimestamp,  // the commit time, the same for every transform of one commit
    kIncrement,        // adds `operand` (a number); a missing or non-number field counts as 0
    kArrayUnion,       // appends the elements of `operand` that are missing
    kArrayRemove,      // removes every element equal to one in `operand`
    kDelete,           // removes the field
  };
  FieldPath field;
  Kind kind = Kind::kServerTimestamp;
  Value operand;
};

struct Write {
  enum class Kind {
    kSet,     // replace the document with `fields` (or merge, see below)
    kUpdate,  // set each of `updates` on an existing document; not-found when absent
    kDelete,  // remove the document; absent is not an error
    kVerify,  // only check `precondition` (transactions send one per document they read)
  };
  enum class Merge { kNone, kAll, kMask };

  Kind kind = Kind::kSet;
  ResourcePath path;
  Map fields;                                        // kSet
  Merge merge = Merge::kNone;                        // kSet: kAll deep-merges `fields`,
  std::vector<FieldPath> merge_mask;                 //       kMask only these paths of `fields`
  std::vector<std::pair<FieldPath, Value>> updates;  // kUpdate
  std::vector<FieldTransform> transforms;            // kSet and kUpdate
  Precondition precondition;
};

}  // namespace lyravine::docs
