/*
 * Tests a document's fields against a query's filters and presents the cursor and ordering checks
 * of ordering.h in terms of a Query. Each filter is evaluated on its own, so MatchesFilters
 * returns true only when all of them pass and every order field is present.
 */
#include <algorithm>

#include "query/ordering.h"
#include "query/query.h"

namespace lyravine::query {
namespace {

bool Contains(const Array& values, const Value& value) {
  return std::any_of(values.begin(), values.end(),
                     [&](const Value& candidate) { return Compare(candidate, value) == 0; });
}

// Range filters compare only within one type class, and NaN takes part in none of them.
bool MatchesRange(const Value& value, Operator op, const Value& bound) {
  // Comparing across type classes would order values by type, so a range filter such as x > 1 is
  // false for a string, and also for NaN on either side.
  if (value.type_order() != bound.type_order() || value.is_nan() || bound.is_nan()) return false;
  const std::weak_ordering c = Compare(value, bound);
  switch (op) {
    case Operator::kLess:
      return c < 0;
    case Operator::kLessOrEqual:
      return c <= 0;
    case Operator::kGreater:
      return c > 0;
    // The only remaining range operator is >=.
    default:
      return c >= 0;
  }
}

bool Matches(const Filter& filter, const Value* value) {
  // A missing field fails every filter, != and not-in included.
  if (value == nullptr) return false;
  const Value& operand = filter.value;
  switch (filter.op) {
    case Operator::kEqual:
      return Compare(*value, operand) == 0;
    case Operator::kNotEqual:
      return !value->is_null() && !value->is_nan() && Compare(*value, operand) != 0;
    case Operator::kLess:
    case Operator::kLessOrEqual:
    case Operator::kGreater:
    case Operator::kGreaterOrEqual:
      return MatchesRange(*value, filter.op, operand);
    case Operator::kArrayContains:
      return value->is_array() && Contains(value->array(), operand);
    case Operator::kIn:
      // A non-array operand matches nothing; otherwise the value has to equal some listed element.
      return operand.is_array() && Contains(operand.array(), *value);
    case Operator::kArrayContainsAny:
      // True when any wanted value is an element of the document's array.
      return value->is_array() && operand.is_array() &&
             std::any_of(operand.array().begin(), operand.array().end(),
                         [&](const Value& wanted) { return Contains(value->array(), wanted); });
    case Operator::kNotIn:
      return !value->is_null() && !value->is_nan() && operand.is_array() &&
             !Contains(operand.array(), *value);
  }
  return false;
}

}  // namespace

bool MatchesFilters(const Query& query, const Map& fields) {
  for (const Filter& filter : query.filters) {
    if (!Matches(filter, GetField(fields, filter.field))) return false;
  }
  // A document that lacks an order field is dropped even when no filter names that field.
  return std::all_of(query.order_by.begin(), query.order_by.end(), [&](const OrderBy& order) {
    return GetField(fields, order.field) != nullptr;
  });
}

bool WithinCursors(const Query& query, const Document& document) {
  return WithinBounds(OrderingOf(query), query.start, query.end, document);
}

int CompareInQueryOrder(const Query& query, const Document& a, const Document& b) {
  return CompareDocuments(OrderingOf(query), a, b);
}

}  // namespace lyravine::query
