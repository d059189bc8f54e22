// Gathers a query's results from index candidates: loads each candidate, re-checks it against
// every filter and cursor, and sorts each group of candidates into query order.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/document.h"
#include "query/ordering.h"
#include "query/query.h"
#include "store/engine.h"

namespace lyravine::query {

// What a plan must produce: the documents passing `query`'s filters and the bounds, in
// `ordering`, at most `limit` of them. The ordering and bounds may be the query's own or
// reversed (for limitToLast).
struct Target {
  const Query& query;
  Ordering ordering;
  std::optional<Cursor> start;
  std::optional<Cursor> end;
  std::optional<int64_t> limit;
};

class Collector {
 public:
  Collector(store::ReadView& view, const Target& target) : view_(view), target_(target) {}

  // Loads the document `id` of the target's collection and keeps it when it passes. An id
  // whose document is gone is skipped.
  Status AddId(std::string_view id);
  // Keeps `stored` when it passes.
  Status AddStored(store::StoredDocument&& stored);

  // Closes the current group: a run of candidates that, sorted among themselves, follow all
  // earlier groups in query order. True once the limit is reached.
  bool EndGroup();

  // The results so far, cut to the limit.
  std::vector<Document> Finish() &&;

 private:
  store::ReadView& view_;
  const Target& target_;
  std::vector<Document> results_;
  std::vector<Document> group_;
};

}  // namespace lyravine::query
