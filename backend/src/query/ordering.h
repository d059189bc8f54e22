// The complete order of a query's results and the cursor comparisons built on it, shared by
// the matching functions of query.h and the executor.
#pragma once

#include <optional>
#include <vector>

#include "core/document.h"
#include "query/query.h"

namespace lyravine::query {

// The order fields of the effective order, then the document id.
struct Ordering {
  std::vector<OrderBy> fields;
  Direction id_direction = Direction::kAscending;
};

Ordering OrderingOf(const Query& query);

// The same order backwards: every direction flipped.
Ordering Reversed(const Ordering& ordering);

// <0, 0 or >0 as `a` comes before, with or after `b`. A missing field sorts first.
int CompareDocuments(const Ordering& ordering, const Document& a, const Document& b);

// True when `document` lies at or after `start` and at or before `end` (strictly, for the
// exclusive cursors), comparing only the components each cursor has.
bool WithinBounds(const Ordering& ordering, const std::optional<Cursor>& start,
                  const std::optional<Cursor>& end, const Document& document);

}  // namespace lyravine::query
