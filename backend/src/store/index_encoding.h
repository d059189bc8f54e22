// The order-preserving byte encoding of values used as index keys, and the index entries of a
// document.
//
// For any two values, memcmp of their encodings orders them exactly as Compare() does, and
// values that Compare equal (1 and 1.0, -0.0 and 0, NaN and NaN) encode to the same bytes.
// Every encoding starts with one tag byte for its type class, so "all values of one type
// class" is one contiguous key range.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"
#include "store/engine.h"

namespace lyravine::store {

// Index keys are cut to this many bytes. Cutting a key keeps the order of keys that differ
// within the cap and makes keys that differ only beyond it equal, so a truncated key can only
// widen a range and create ties: readers must re-check the values they get from an index.
inline constexpr std::size_t kMaxIndexKeyBytes = 1500;

// The full encoding of `value`, without truncation.
std::string EncodeValueKey(const Value& value);

// The key stored in an index for `value`: its encoding cut to kMaxIndexKeyBytes.
std::string IndexKey(const Value& value);

// True when `key` may have been cut, so that it may stand for several different values.
bool MayBeTruncated(std::string_view key);

// A bound at `value` for index scans. When the key was cut, the bound is made inclusive, since
// values beyond it in order may share the cut key.
KeyBound BoundAt(const Value& value, bool inclusive);

// The keys of every value of the type class `type` (numbers include integers and doubles).
KeyRange TypeClassRange(TypeOrder type);

// The index entries of a document: one kValue entry per field path at every level of nested
// maps (the map itself and each field below it), and one kArrayElement entry per distinct
// element of every array-valued field path. Field names are canonical FieldPath::ToString()
// forms. Sorted and without duplicates.
std::vector<IndexEntry> IndexEntriesFor(const Map& fields);

// What a write changes in the index: the entries to remove and the ones to add, both sorted.
struct IndexDiff {
  std::vector<IndexEntry> removed;
  std::vector<IndexEntry> added;
};

// The entries to remove and to add when a document's fields go from `old_fields` to
// `new_fields`; nullptr stands for an absent document (a create or a delete). Entries present
// in both are left out, so only what changed is written; top-level fields with equal values
// are skipped without computing their entries, so the work follows the size of the change.
IndexDiff DiffIndexEntries(const Map* old_fields, const Map* new_fields);

}  // namespace lyravine::store
