// How a query's filters and cursors select ranges of the field indexes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "query/collector.h"
#include "store/engine.h"

namespace lyravine::query {

struct OrderFieldRange {
  store::KeyRange range;
  // True when a ==, in or range filter bounds the field, as opposed to only cursors or the
  // type restrictions of != and array filters.
  bool bounded_by_filters = false;
};

// The keys of the first order field's value index that can hold results: bounded by the
// filters on that field and by the cursors' first values.
// REQUIRES: !target.ordering.fields.empty().
OrderFieldRange RangeOfFirstOrderField(const Target& target);

// The index keys an equality-like filter (==, in, array-contains, array-contains-any) selects:
// every result has an entry under one of them.
struct EqualityKeys {
  std::string field;
  store::IndexKind kind = store::IndexKind::kValue;
  std::vector<std::string> keys;  // sorted, without duplicates
};

// The keys of `filter`, or nullopt when it is not equality-like.
std::optional<EqualityKeys> EqualityKeysOf(const Filter& filter);

// The document id range the cursors allow when the order is by id alone.
// REQUIRES: target.ordering.fields.empty().
store::IdRange IdRangeOf(const Target& target);

// -1 when `id` lies below `range`, 1 above it, 0 inside.
int PositionInRange(const store::IdRange& range, std::string_view id);

}  // namespace lyravine::query
