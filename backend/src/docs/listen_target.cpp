/*
 * Validates listen targets and builds their keys. A document key is "d" plus the quoted path. A
 * query key is "q" plus the quoted collection and tagged parts for each filter, each ordering, the
 * limit and both cursors, all in the query's own order.
 */
#include "docs/listen_target.h"

#include "core/value_codec.h"

namespace lyravine::docs {
namespace {

// Strings and values are written as JSON tokens, which delimit themselves, so that the
// concatenation cannot read two ways.
void AppendCursor(std::string& key, char tag, const std::optional<query::Cursor>& cursor) {
  if (!cursor) return;
  key += tag;
  // Inclusive and exclusive cursors on the same values give different keys.
  key += cursor->inclusive ? 'i' : 'x';
  key += '[';
  for (const Value& value : cursor->values) {
    AppendValue(key, value);
    key += ',';
  }
  key += ']';
}

std::string QueryKey(const query::Query& query) {
  std::string key = "q";
  AppendJsonString(key, query.collection.ToString());
  for (const query::Filter& filter : query.filters) {
    key += 'f';
    AppendJsonString(key, filter.field.ToString());
    AppendJsonString(key, query::OperatorName(filter.op));
    AppendValue(key, filter.value);
  }
  for (const query::OrderBy& order : query.order_by) {
    key += 'o';
    AppendJsonString(key, order.field.ToString());
    key += order.direction == query::Direction::kAscending ? 'a' : 'd';
  }
  if (query.limit) {
    // Upper-case L marks limit-to-last, so the two kinds of limit with the same number do not
    // share a key.
    key += query.limit_to_last ? "L" : "l";
    key += std::to_string(*query.limit);
  }
  AppendCursor(key, 's', query.start);
  AppendCursor(key, 'e', query.end);
  return key;
}

}  // namespace

Status ValidateListenTarget(const ListenTarget& target) {
  // Rejects both given and both missing.
  if (target.document.has_value() == target.query.has_value()) {
    return InvalidArgument("a listen target is either a document or a query");
  }
  if (target.document && !target.document->is_document()) {
    return InvalidArgument("\"" + target.document->ToString() + "\" is not a document path");
  }
  if (target.query) return query::ValidateQuery(*target.query);
  return Status::Ok();
}

std::string ListenTargetKey(const ListenTarget& target) {
  if (target.query) return QueryKey(*target.query);
  std::string key = "d";
  AppendJsonString(key, target.document->ToString());
  return key;
}

}  // namespace lyravine::docs
