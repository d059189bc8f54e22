/*
 * Defines the complete result order and the cursor checks built on it. OrderingOf pairs the
 * effective order fields with the id direction. CompareDocuments compares field by field and then
 * by id, while WithinBounds checks a document against the start and end cursors through
 * CompareToCursor, which compares only as many components as the cursor holds. Reversed flips
 * every direction, so comparisons under it come out negated.
 */
#include "query/ordering.h"

namespace lyravine::query {
namespace {

int Signed(std::weak_ordering c, Direction direction) {
  // Maps the ordering to -1, 0 or 1 and negates it for a descending direction.
  const int sign = c < 0 ? -1 : (c > 0 ? 1 : 0);
  return direction == Direction::kAscending ? sign : -sign;
}

Direction Flip(Direction direction) {
  return direction == Direction::kAscending ? Direction::kDescending : Direction::kAscending;
}

// The document's position against the cursor's components: each order field in turn, then
// the document id when the cursor has one value more than the order has fields.
int CompareToCursor(const Ordering& ordering, const Document& document, const Cursor& cursor) {
  for (std::size_t i = 0; i < cursor.values.size(); ++i) {
    // The index reaches the field count only when the cursor holds one extra value, which is
    // compared with the document id.
    if (i == ordering.fields.size()) {
      return Signed(Compare(Value(document.path.id()), cursor.values[i]), ordering.id_direction);
    }
    const OrderBy& order = ordering.fields[i];
    const Value* value = GetField(document.fields, order.field);
    // A missing field sorts before any cursor value, which becomes after in a descending order.
    if (value == nullptr) return Signed(std::weak_ordering::less, order.direction);
    if (int c = Signed(Compare(*value, cursor.values[i]), order.direction); c != 0) return c;
  }
  // Equal on every component the cursor has; WithinBounds decides by the cursor's inclusiveness.
  return 0;
}

}  // namespace

Ordering OrderingOf(const Query& query) { return {EffectiveOrder(query), IdDirection(query)}; }

Ordering Reversed(const Ordering& ordering) {
  Ordering reversed = ordering;
  for (OrderBy& order : reversed.fields) order.direction = Flip(order.direction);
  reversed.id_direction = Flip(ordering.id_direction);
  return reversed;
}

int CompareDocuments(const Ordering& ordering, const Document& a, const Document& b) {
  for (const OrderBy& order : ordering.fields) {
    const Value* x = GetField(a.fields, order.field);
    const Value* y = GetField(b.fields, order.field);
    if (x == nullptr || y == nullptr) {
      // Two missing fields tie, so the comparison moves on to the next field.
      if (x != y)
        return Signed(x == nullptr ? std::weak_ordering::less : std::weak_ordering::greater,
                      order.direction);
      continue;
    }
    if (int c = Signed(Compare(*x, *y), order.direction); c != 0) return c;
  }
  // The id is the final tiebreaker, so two documents with different ids never compare equal.
  return Signed(a.path.id().compare(b.path.id()) <=> 0, ordering.id_direction);
}

bool WithinBounds(const Ordering& ordering, const std::optional<Cursor>& start,
                  const std::optional<Cursor>& end, const Document& document) {
  if (start) {
    const int c = CompareToCursor(ordering, document, *start);
    // For startAfter(5), a document whose field is 5 gives 0 and is excluded.
    if (c < 0 || (c == 0 && !start->inclusive)) return false;
  }
  if (end) {
    const int c = CompareToCursor(ordering, document, *end);
    if (c > 0 || (c == 0 && !end->inclusive)) return false;
  }
  return true;
}

}  // namespace lyravine::query
