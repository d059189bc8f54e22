// Queries on one collection: AND-combined filters, ordering, cursors, limits and counting.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/document.h"
#include "core/field_path.h"
#include "core/resource_path.h"
#include "core/status.h"
#include "core/value.h"

namespace lyravine::query {

enum class Operator {
  kEqual,             // ==
  kNotEqual,          // !=
  kLess,              // <
  kLessOrEqual,       // <=
  kGreater,           // >
  kGreaterOrEqual,    // >=
  kArrayContains,     // array-contains
  kIn,                // in
  kArrayContainsAny,  // array-contains-any
  kNotIn,             // not-in
};

struct Filter {
  FieldPath field;
  Operator op = Operator::kEqual;
  Value value;  // an Array for in, not-in and array-contains-any
};

enum class Direction { kAscending, kDescending };

struct OrderBy {
  FieldPath field;
  Direction direction = Direction::kAscending;
};

// A position in the query's order: values for the leading order fields and, optionally, one
// more value that is the document id (a string), to break ties exactly.
struct Cursor {
  std::vector<Value> values;
  bool inclusive = true;  // startAt / endAt; false for startAfter / endBefore
};

struct Query {
  ResourcePath collection;
  std::vector<Filter> filters;
  std::vector<OrderBy> order_by;
  std::optional<int64_t> limit;
  bool limit_to_last = false;  // keep the last `limit` results, still in query order
  std::optional<Cursor> start;
  std::optional<Cursor> end;
};

// Operator names on the wire: "==", "!=", "<", "<=", ">", ">=", "array-contains", "in",
// "array-contains-any", "not-in".
std::optional<Operator> ParseOperator(std::string_view name);
std::string_view OperatorName(Operator op);

// Checks a query: a collection path; in/not-in/array-contains-any take a non-empty array of at
// most 30 values; at most one of array-contains and array-contains-any; at most one not-in,
// and not with !=; limit_to_last needs a limit; a limit is not negative; cursors have at most
// one value more than the effective order and their extra value is a document id.
Status ValidateQuery(const Query& query);

// The order results follow: the explicit order, then the inequality fields not yet in it (in
// field-path order, ascending), then the document id in the direction of the last explicit
// field (ascending when there is none). The document id is not in the returned list; its
// direction is returned by IdDirection.
std::vector<OrderBy> EffectiveOrder(const Query& query);
Direction IdDirection(const Query& query);

// True when the document's fields satisfy every filter and hold every order field.
// Range filters match only values of the same type (numbers with numbers); != and not-in
// never match null or a missing field; NaN equals only NaN.
bool MatchesFilters(const Query& query, const Map& fields);

// True when the document lies within the query's cursors.
bool WithinCursors(const Query& query, const Document& document);

// Orders two documents the way the query's results are ordered (<0, 0, >0).
int CompareInQueryOrder(const Query& query, const Document& a, const Document& b);

}  // namespace lyravine::query
