// Running queries on a storage snapshot, using the field indexes to avoid collection scans.
#pragma once

#include <cstdint>
#include <vector>

#include "core/document.h"
#include "core/status.h"
#include "query/query.h"
#include "store/engine.h"

namespace lyravine::query {

// The documents matching `query`, in query order, cut by cursors and limit.
// REQUIRES: ValidateQuery(query).ok().
Result<std::vector<Document>> RunQuery(store::ReadView& view, const Query& query);

// How many documents `query` returns (its limit applies).
Result<int64_t> CountQuery(store::ReadView& view, const Query& query);

// All documents directly in `collection`, in ascending id order.
Result<std::vector<Document>> ListCollection(store::ReadView& view, const ResourcePath& collection);

}  // namespace lyravine::query
