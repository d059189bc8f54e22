// The JSON form of queries on the wire, decoded into query::Query.
//
//   {"collection": "users/u1/songs",
//    "where": [{"field": "title_lower", "op": ">=", "value": "k"}, ...],
//    "orderBy": [{"field": "createdAt", "direction": "desc"}, ...],
//    "limit": 10, "limitToLast": false,
//    "startAt" | "startAfter": [values...], "endAt" | "endBefore": [values...]}
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "core/status.h"
#include "query/query.h"

namespace lyravine::http {

// Decodes a query object found at `where` and checks it with query::ValidateQuery. Every
// failure is invalid-argument with a message that starts with the offending place.
Result<query::Query> DecodeQuery(const nlohmann::json& json, std::string_view where);

// The body of /v1/query and /v1/count: {"query": {...}}.
Result<query::Query> ParseQueryRequest(const nlohmann::json& body);

}  // namespace lyravine::http
