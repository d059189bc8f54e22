/*
 * Decodes the JSON query object into query::Query field by field. Errors are built with paths such
 * as "query.where[1].op", so a refusal names its exact place. DecodeQuery checks the allowed keys
 * and then reads the collection, the filters, the orderings, the limits and the two cursors.
 * Afterwards query::ValidateQuery applies the rules that span fields. ParseQueryRequest only
 * unwraps the {"query": ...} envelope and hands the inner object to DecodeQuery.
 */
#include "http/query_codec.h"

#include <optional>
#include <string>
#include <utility>

#include "http/json_reader.h"

namespace lyravine::http {
namespace {

Result<query::Filter> DecodeFilter(const nlohmann::json& json, const std::string& where) {
  // Keys outside this list are refused before any member is read. The presence checks below then
  // report a missing key by its own path.
  LV_RETURN_IF_ERROR(CheckObject(json, where, {"field", "op", "value"}));
  const nlohmann::json* field = Find(json, "field");
  const nlohmann::json* op = Find(json, "op");
  const nlohmann::json* value = Find(json, "value");
  if (field == nullptr) return ErrorAt(Member(where, "field"), "missing");
  if (op == nullptr) return ErrorAt(Member(where, "op"), "missing");
  if (value == nullptr) return ErrorAt(Member(where, "value"), "missing");
  query::Filter filter;
  LV_ASSIGN_OR_RETURN(filter.field, ReadFieldPath(*field, Member(where, "field")));
  LV_ASSIGN_OR_RETURN(std::string name, ReadString(*op, Member(where, "op")));
  std::optional<query::Operator> parsed = query::ParseOperator(name);
  if (!parsed) {
    // Only the first 40 bytes of the unrecognised name are quoted, so a long value cannot inflate
    // the error message.
    return ErrorAt(Member(where, "op"), "unknown operator \"" + name.substr(0, 40) + "\"");
  }
  filter.op = *parsed;
  LV_ASSIGN_OR_RETURN(filter.value, ReadValue(*value, Member(where, "value")));
  return filter;
}

Result<query::OrderBy> DecodeOrderBy(const nlohmann::json& json, const std::string& where) {
  // "direction" is optional. Without it, `order` keeps its default, which the tests show to be
  // ascending.
  LV_RETURN_IF_ERROR(CheckObject(json, where, {"field", "direction"}));
  const nlohmann::json* field = Find(json, "field");
  if (field == nullptr) return ErrorAt(Member(where, "field"), "missing");
  query::OrderBy order;
  LV_ASSIGN_OR_RETURN(order.field, ReadFieldPath(*field, Member(where, "field")));
  if (const nlohmann::json* direction = Find(json, "direction")) {
    LV_ASSIGN_OR_RETURN(std::string name, ReadString(*direction, Member(where, "direction")));
    if (name == "desc") {
      order.direction = query::Direction::kDescending;
    } else if (name != "asc") {
      return ErrorAt(Member(where, "direction"), "expected \"asc\" or \"desc\"");
    }
  }
  return order;
}

// Reads the cursor under whichever of `inclusive_key` and `exclusive_key` is present.
Result<std::optional<query::Cursor>> DecodeCursor(const nlohmann::json& object,
                                                  std::string_view where,
                                                  std::string_view inclusive_key,
                                                  std::string_view exclusive_key) {
  const nlohmann::json* inclusive = Find(object, inclusive_key);
  const nlohmann::json* exclusive = Find(object, exclusive_key);
  // The start and end of a range each allow only one bound. Both keys together are an error at the
  // query object, not at either key.
  if (inclusive != nullptr && exclusive != nullptr) {
    return ErrorAt(where, std::string(inclusive_key) + " and " + std::string(exclusive_key) +
                              " may not be combined");
  }
  // No cursor at all is a valid result, not an error: the optional stays empty.
  if (inclusive == nullptr && exclusive == nullptr) return std::optional<query::Cursor>();
  const std::string cursor_where = Member(where, inclusive ? inclusive_key : exclusive_key);
  const nlohmann::json& values = inclusive ? *inclusive : *exclusive;
  LV_RETURN_IF_ERROR(CheckArray(values, cursor_where));
  query::Cursor cursor;
  // "startAt" and "endAt" include the boundary values; "startAfter" and "endBefore" exclude them.
  cursor.inclusive = inclusive != nullptr;
  for (std::size_t i = 0; i < values.size(); ++i) {
    LV_ASSIGN_OR_RETURN(Value value, ReadValue(values[i], Element(cursor_where, i)));
    cursor.values.push_back(std::move(value));
  }
  return std::optional<query::Cursor>(std::move(cursor));
}

}  // namespace

Result<query::Query> DecodeQuery(const nlohmann::json& json, std::string_view where) {
  // Every top-level key a query may carry; any other key is refused here as unknown.
  LV_RETURN_IF_ERROR(CheckObject(json, where,
                                 {"collection", "where", "orderBy", "limit", "limitToLast",
                                  "startAt", "startAfter", "endAt", "endBefore"}));
  query::Query query;
  const nlohmann::json* collection = Find(json, "collection");
  if (collection == nullptr) return ErrorAt(Member(where, "collection"), "missing");
  LV_ASSIGN_OR_RETURN(query.collection,
                      ReadCollectionPath(*collection, Member(where, "collection")));
  if (const nlohmann::json* filters = Find(json, "where")) {
    const std::string filters_where = Member(where, "where");
    LV_RETURN_IF_ERROR(CheckArray(*filters, filters_where));
    for (std::size_t i = 0; i < filters->size(); ++i) {
      LV_ASSIGN_OR_RETURN(query::Filter filter,
                          DecodeFilter((*filters)[i], Element(filters_where, i)));
      query.filters.push_back(std::move(filter));
    }
  }
  if (const nlohmann::json* orders = Find(json, "orderBy")) {
    const std::string orders_where = Member(where, "orderBy");
    LV_RETURN_IF_ERROR(CheckArray(*orders, orders_where));
    for (std::size_t i = 0; i < orders->size(); ++i) {
      LV_ASSIGN_OR_RETURN(query::OrderBy order,
                          DecodeOrderBy((*orders)[i], Element(orders_where, i)));
      query.order_by.push_back(std::move(order));
    }
  }
  if (const nlohmann::json* limit = Find(json, "limit")) {
    LV_ASSIGN_OR_RETURN(query.limit, ReadInteger(*limit, Member(where, "limit")));
  }
  if (const nlohmann::json* to_last = Find(json, "limitToLast")) {
    LV_ASSIGN_OR_RETURN(query.limit_to_last, ReadBool(*to_last, Member(where, "limitToLast")));
  }
  // The start and end pairs are read independently, so a query may carry one of each.
  LV_ASSIGN_OR_RETURN(query.start, DecodeCursor(json, where, "startAt", "startAfter"));
  LV_ASSIGN_OR_RETURN(query.end, DecodeCursor(json, where, "endAt", "endBefore"));
  // Rules that span fields are checked only after everything else decoded. Their message is placed
  // at the query object itself, so a limit of -1 yields "query: ...".
  if (Status status = query::ValidateQuery(query); !status.ok()) {
    return ErrorAt(where, status.message());
  }
  return query;
}

Result<query::Query> ParseQueryRequest(const nlohmann::json& body) {
  // The empty place stands for the request body itself, whose only allowed key is "query".
  LV_RETURN_IF_ERROR(CheckObject(body, "", {"query"}));
  const nlohmann::json* query = Find(body, "query");
  if (query == nullptr) return ErrorAt("query", "missing");
  return DecodeQuery(*query, "query");
}

}  // namespace lyravine::http
