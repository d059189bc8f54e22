/*
 * Maps operator names to operators and back, validates queries and derives their effective order.
 * ValidateQuery checks each filter, the limits across filters, the order fields and the limit,
 * then checks the cursors against the size of EffectiveOrder, so implicit inequality fields count
 * toward a cursor's length. EffectiveOrder appends inequality fields the explicit order lacks, and
 * IdDirection gives the direction of the id tiebreaker.
 */
#include "query/query.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/limits.h"
#include "core/resource_path.h"

namespace lyravine::query {
namespace {

// One entry per operator; ParseOperator and OperatorName both scan this table linearly.
constexpr std::array<std::pair<Operator, std::string_view>, 10> kOperatorNames = {{
    {Operator::kEqual, "=="},
    {Operator::kNotEqual, "!="},
    {Operator::kLess, "<"},
    {Operator::kLessOrEqual, "<="},
    {Operator::kGreater, ">"},
    {Operator::kGreaterOrEqual, ">="},
    {Operator::kArrayContains, "array-contains"},
    {Operator::kIn, "in"},
    {Operator::kArrayContainsAny, "array-contains-any"},
    {Operator::kNotIn, "not-in"},
}};

bool TakesArray(Operator op) {
  return op == Operator::kIn || op == Operator::kNotIn || op == Operator::kArrayContainsAny;
}

// Filters that put their field into the order when the explicit order lacks it.
bool IsInequality(Operator op) {
  switch (op) {
    case Operator::kNotEqual:
    case Operator::kLess:
    case Operator::kLessOrEqual:
    case Operator::kGreater:
    case Operator::kGreaterOrEqual:
    case Operator::kNotIn:
      return true;
    default:
      return false;
  }
}

Status ValidateFilter(const Filter& filter) {
  if (filter.field.empty()) return InvalidArgument("a filter needs a field path");
  // Other operators accept any value, so only the field path is checked for them.
  if (!TakesArray(filter.op)) return Status::Ok();
  const std::string where = "filter '" + std::string(OperatorName(filter.op)) + "' on field \"" +
                            filter.field.ToString() + "\"";
  if (!filter.value.is_array()) return InvalidArgument(where + " needs an array of values");
  const std::size_t count = filter.value.array().size();
  if (count == 0) return InvalidArgument(where + " needs at least one value");
  if (count > limits::kMaxDisjunctionValues) {
    return InvalidArgument(where + " has " + std::to_string(count) + " values; at most " +
                           std::to_string(limits::kMaxDisjunctionValues) + " are allowed");
  }
  return Status::Ok();
}

Status ValidateCursor(const Cursor& cursor, std::size_t order_size, std::string_view name) {
  // Each effective order field allows one value, plus one for the id; ordering by a and b allows
  // three.
  if (cursor.values.size() > order_size + 1) {
    return InvalidArgument("the " + std::string(name) + " cursor has " +
                           std::to_string(cursor.values.size()) +
                           " values but the query orders by " + std::to_string(order_size) +
                           " fields and the document id");
  }
  // Only the extra trailing value has to be an id string.
  if (cursor.values.size() == order_size + 1) {
    const Value& id = cursor.values.back();
    if (!id.is_string() || !ValidateId(id.string()).ok()) {
      return InvalidArgument("the last value of the " + std::string(name) +
                             " cursor stands for the document id and must be a valid id string");
    }
  }
  return Status::Ok();
}

}  // namespace

std::optional<Operator> ParseOperator(std::string_view name) {
  for (const auto& [op, text] : kOperatorNames) {
    if (text == name) return op;
  }
  return std::nullopt;
}

std::string_view OperatorName(Operator op) {
  for (const auto& [candidate, text] : kOperatorNames) {
    if (candidate == op) return text;
  }
  // Returned for an operator that is not in the table.
  return "?";
}

Status ValidateQuery(const Query& query) {
  if (!query.collection.is_collection()) {
    return InvalidArgument("a query needs a collection path, got \"" + query.collection.ToString() +
                           "\"");
  }
  int array_filters = 0;
  int not_in = 0;
  bool not_equal = false;
  for (const Filter& filter : query.filters) {
    LV_RETURN_IF_ERROR(ValidateFilter(filter));
    // The boolean tests add 0 or 1.
    array_filters +=
        filter.op == Operator::kArrayContains || filter.op == Operator::kArrayContainsAny;
    not_in += filter.op == Operator::kNotIn;
    not_equal = not_equal || filter.op == Operator::kNotEqual;
  }
  if (array_filters > 1) {
    return InvalidArgument("a query may use only one array-contains or array-contains-any filter");
  }
  if (not_in > 1) return InvalidArgument("a query may use only one not-in filter");
  if (not_in == 1 && not_equal) {
    return InvalidArgument("a query may not combine a not-in filter with a != filter");
  }
  for (const OrderBy& order : query.order_by) {
    if (order.field.empty()) return InvalidArgument("an orderBy needs a field path");
  }
  // A limit of 0 is allowed.
  if (query.limit && *query.limit < 0) {
    return InvalidArgument("limit must not be negative, got " + std::to_string(*query.limit));
  }
  if (query.limit_to_last && !query.limit) {
    return InvalidArgument("limitToLast needs a limit");
  }
  // The effective order is used rather than order_by, so with x > 1 and no orderBy the order size
  // is 1 and a cursor may hold two values.
  const std::size_t order_size = EffectiveOrder(query).size();
  if (query.start) LV_RETURN_IF_ERROR(ValidateCursor(*query.start, order_size, "start"));
  if (query.end) LV_RETURN_IF_ERROR(ValidateCursor(*query.end, order_size, "end"));
  return Status::Ok();
}

std::vector<OrderBy> EffectiveOrder(const Query& query) {
  std::vector<OrderBy> order = query.order_by;
  std::vector<FieldPath> inequalities;
  for (const Filter& filter : query.filters) {
    if (!IsInequality(filter.op)) continue;
    const bool ordered = std::any_of(order.begin(), order.end(),
                                     [&](const OrderBy& o) { return o.field == filter.field; });
    if (!ordered) inequalities.push_back(filter.field);
  }
  // Two filters on the same field, such as x > 1 and x < 5, add it only once; fields follow
  // FieldPath ordering.
  std::sort(inequalities.begin(), inequalities.end());
  inequalities.erase(std::unique(inequalities.begin(), inequalities.end()), inequalities.end());
  for (FieldPath& field : inequalities) order.push_back({std::move(field), Direction::kAscending});
  return order;
}

Direction IdDirection(const Query& query) {
  // For example, orderBy(a descending) puts ids in descending order too.
  return query.order_by.empty() ? Direction::kAscending : query.order_by.back().direction;
}

}  // namespace lyravine::query
