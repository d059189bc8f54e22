/*
 * Turns a query target's filters and cursors into key ranges over the field indexes and over
 * document ids, which decide what an index scan has to cover. RangeOfFirstOrderField folds every
 * filter on the first order field into one KeyRange through ApplyFilter, then narrows it by the
 * start and end cursors, whose sides swap for a descending order. EqualityKeysOf lists the index
 * keys an equality-like filter selects, IdRangeOf builds the id range for orders by id alone, and
 * PositionInRange places an id against such a range. Bounds only ever tighten: each helper keeps
 * whichever bound is narrower.
 */
#include "query/index_ranges.h"

#include <algorithm>

#include "store/index_encoding.h"

namespace lyravine::query {
namespace {

using store::BoundAt;
using store::KeyBound;
using store::KeyRange;

// Replaces the lower bound when none is set, when the new key is higher, or when the keys tie and
// the new bound is exclusive. For example, a lower bound at 5 inclusive becomes 5 exclusive when 5
// exclusive is added, and stays as it is when 3 is added.
void TightenLower(KeyRange& range, KeyBound bound) {
  if (!range.lower || bound.key > range.lower->key ||
      (bound.key == range.lower->key && !bound.inclusive)) {
    range.lower = std::move(bound);
  }
}

// Mirrors TightenLower: a lower key wins, and on a tie an exclusive bound replaces an inclusive
// one.
void TightenUpper(KeyRange& range, KeyBound bound) {
  if (!range.upper || bound.key < range.upper->key ||
      (bound.key == range.upper->key && !bound.inclusive)) {
    range.upper = std::move(bound);
  }
}

void Tighten(KeyRange& range, KeyRange other) {
  // Both bounds of `other` are dereferenced, so callers must pass a range with both ends set.
  TightenLower(range, std::move(*other.lower));
  TightenUpper(range, std::move(*other.upper));
}

// Narrows `range` by one filter on the field; true when the filter bounds values, not only
// their type.
bool ApplyFilter(KeyRange& range, const Filter& filter) {
  const Value& operand = filter.value;
  switch (filter.op) {
    case Operator::kEqual:
      Tighten(range, {BoundAt(operand, true), BoundAt(operand, true)});
      return true;
    case Operator::kIn: {
      // Covers all listed values with one inclusive range from the smallest to the largest. For
      // example, in [3, 9, 5] gives [3, 9], which also admits keys between them that are not in
      // the list.
      const auto [low, high] =
          std::minmax_element(operand.array().begin(), operand.array().end(),
                              [](const Value& a, const Value& b) { return Compare(a, b) < 0; });
      Tighten(range, {BoundAt(*low, true), BoundAt(*high, true)});
      return true;
    }
    case Operator::kLess:
    case Operator::kLessOrEqual:
      // Range filters match only values of the operand's type class, so the range is first clipped
      // to that class and then capped at the operand. For example, x < 10 keeps numbers below 10
      // and drops every string, and the bound is exclusive because the operator is <.
      Tighten(range, store::TypeClassRange(operand.type_order()));
      TightenUpper(range, BoundAt(operand, filter.op == Operator::kLessOrEqual));
      return true;
    case Operator::kGreater:
    case Operator::kGreaterOrEqual:
      Tighten(range, store::TypeClassRange(operand.type_order()));
      // Same as the upper case, with the operand as the lower bound; >= makes it inclusive.
      TightenLower(range, BoundAt(operand, filter.op == Operator::kGreaterOrEqual));
      return true;
    case Operator::kNotEqual:
    case Operator::kNotIn:
      // Neither matches null, the lowest type class.
      TightenLower(range, *store::TypeClassRange(TypeOrder::kBoolean).lower);
      // Returns false because the bound only drops null and does not limit the values themselves.
      return false;
    case Operator::kArrayContains:
    case Operator::kArrayContainsAny:
      // Array filters match only array values, but the elements they test are not ordered by this
      // value index, so the filter does not count as bounding.
      Tighten(range, store::TypeClassRange(TypeOrder::kArray));
      return false;
  }
  // Reached only for an operator value outside the enum.
  return false;
}

// Narrows `range` by a cursor's first value. A cursor of one value compares the first field
// alone, so its exclusiveness carries over to the key bound.
void ApplyCursor(KeyRange& range, const std::optional<Cursor>& cursor, bool lower) {
  if (!cursor || cursor->values.empty()) return;
  // With more than one value, later components can still reject documents that are equal on the
  // first field, so the first-field bound has to stay inclusive. For example, startAfter(5, "b")
  // still admits a document whose field is 5 and whose id is "c".
  const bool inclusive = cursor->values.size() > 1 || cursor->inclusive;
  KeyBound bound = BoundAt(cursor->values.front(), inclusive);
  if (lower) {
    TightenLower(range, std::move(bound));
  } else {
    TightenUpper(range, std::move(bound));
  }
}

}  // namespace

OrderFieldRange RangeOfFirstOrderField(const Target& target) {
  const OrderBy& first = target.ordering.fields.front();
  OrderFieldRange result;
  for (const Filter& filter : target.query.filters) {
    if (filter.field != first.field) continue;
    // Several filters on the same field intersect; x >= 2 and x < 8 give [2, 8).
    if (ApplyFilter(result.range, filter)) result.bounded_by_filters = true;
  }
  const bool ascending = first.direction == Direction::kAscending;
  // In a descending order the start cursor limits keys from above, so it sets the upper bound.
  ApplyCursor(result.range, target.start, /*lower=*/ascending);
  ApplyCursor(result.range, target.end, /*lower=*/!ascending);
  return result;
}

std::optional<EqualityKeys> EqualityKeysOf(const Filter& filter) {
  // The kind defaults to the value index; the array filters switch it to the per-element index.
  EqualityKeys keys{filter.field.ToString()};
  switch (filter.op) {
    case Operator::kEqual:
      keys.keys.push_back(store::IndexKey(filter.value));
      break;
    case Operator::kArrayContains:
      keys.kind = store::IndexKind::kArrayElement;
      keys.keys.push_back(store::IndexKey(filter.value));
      break;
    case Operator::kArrayContainsAny:
      keys.kind = store::IndexKind::kArrayElement;
      [[fallthrough]];
    case Operator::kIn:
      for (const Value& value : filter.value.array()) keys.keys.push_back(store::IndexKey(value));
      // Sorting and removing duplicates keeps repeated operands from producing repeated lookups;
      // in [2, 1, 2] yields two keys, ordered by their encoded form.
      std::sort(keys.keys.begin(), keys.keys.end());
      keys.keys.erase(std::unique(keys.keys.begin(), keys.keys.end()), keys.keys.end());
      break;
    // !=, not-in and the range filters select no fixed set of keys.
    default:
      return std::nullopt;
  }
  return keys;
}

store::IdRange IdRangeOf(const Target& target) {
  store::IdRange range;
  const bool ascending = target.ordering.id_direction == Direction::kAscending;
  auto apply = [&](const std::optional<Cursor>& cursor, bool lower) {
    if (!cursor || cursor->values.empty()) return;
    // With no order fields the first cursor value is the document id itself, so the cursor's own
    // inclusiveness applies directly, unlike ApplyCursor. Start and end set opposite sides, so
    // neither overwrites the other.
    KeyBound bound{cursor->values.front().string(), cursor->inclusive};
    (lower ? range.lower : range.upper) = std::move(bound);
  };
  apply(target.start, /*lower=*/ascending);
  apply(target.end, /*lower=*/!ascending);
  return range;
}

// Ids are compared bytewise. For a range with "b" exclusive below and "d" inclusive above, "b"
// gives -1, "c" gives 0 and "d" gives 0.
int PositionInRange(const store::IdRange& range, std::string_view id) {
  if (range.lower) {
    const int c = id.compare(range.lower->key);
    if (c < 0 || (c == 0 && !range.lower->inclusive)) return -1;
  }
  if (range.upper) {
    const int c = id.compare(range.upper->key);
    if (c > 0 || (c == 0 && !range.upper->inclusive)) return 1;
  }
  return 0;
}

}  // namespace lyravine::query
