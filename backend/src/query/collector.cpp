/*
 * Keeps a query's results in order. AddId and AddStored decode a candidate and keep it in the
 * current group only if it passes the filters and bounds, EndGroup sorts that group and appends
 * it, and Finish closes the last group and trims to the limit. Groups are appended without
 * merging, so callers must feed them in query order.
 */
#include "query/collector.h"

#include <algorithm>

namespace lyravine::query {

Status Collector::AddId(std::string_view id) {
  LV_ASSIGN_OR_RETURN(std::optional<store::StoredDocument> stored,
                      view_.Get(target_.query.collection.Child(std::string(id))));
  if (!stored) return Status::Ok();
  return AddStored(std::move(*stored));
}

Status Collector::AddStored(store::StoredDocument&& stored) {
  LV_ASSIGN_OR_RETURN(Document document, store::DecodeStored(std::move(stored)));
  if (MatchesFilters(target_.query, document.fields) &&
      WithinBounds(target_.ordering, target_.start, target_.end, document)) {
    group_.push_back(std::move(document));
  }
  return Status::Ok();
}

bool Collector::EndGroup() {
  std::sort(group_.begin(), group_.end(), [&](const Document& a, const Document& b) {
    return CompareDocuments(target_.ordering, a, b) < 0;
  });
  std::move(group_.begin(), group_.end(), std::back_inserter(results_));
  group_.clear();
  return target_.limit && static_cast<int64_t>(results_.size()) >= *target_.limit;
}

std::vector<Document> Collector::Finish() && {
  EndGroup();
  // A group is appended whole, so results can pass the limit: with limit 3, two results and then a
  // final group of two give four, which are trimmed to three.
  if (target_.limit && static_cast<int64_t>(results_.size()) > *target_.limit) {
    results_.resize(static_cast<std::size_t>(*target_.limit));
  }
  return std::move(results_);
}

}  // namespace lyravine::query
