#include "docs/live_query.h"

#include <algorithm>
#include <map>

#include "query/executor.h"

namespace lyravine::docs {

LiveQuery::LiveQuery(query::Query query, std::vector<Document> documents)
    : query_(std::move(query)) {
  Reset(std::move(documents));
}

Result<LiveQuery> LiveQuery::Load(query::Query query, store::ReadView& view) {
  LV_ASSIGN_OR_RETURN(std::vector<Document> documents, query::RunQuery(view, query));
  return LiveQuery(std::move(query), std::move(documents));
}

void LiveQuery::Reset(std::vector<Document> documents) {
  documents_ = std::move(documents);
  complete_ = !query_.limit.has_value() || static_cast<int64_t>(documents_.size()) < *query_.limit;
}

bool LiveQuery::Matches(const Document& document) const {
  return query::MatchesFilters(query_, document.fields) && query::WithinCursors(query_, document);
}

void LiveQuery::Place(std::vector<Document>& documents, const ChangedDocument& change) const {
  std::erase_if(documents, [&](const Document& d) { return d.path == change.path; });
  if (!change.after || !Matches(*change.after)) return;
  const Document& after = *change.after;
  auto pos = std::lower_bound(documents.begin(), documents.end(), after,
                              [&](const Document& a, const Document& b) {
                                return query::CompareInQueryOrder(query_, a, b) < 0;
                              });
  // Past the known edge of a cut result (the end, or the start for limit-to-last) a document
  // may or may not belong; leaving it out keeps the known part exact.
  const bool past_edge =
      !complete_ && (query_.limit_to_last ? pos == documents.begin() : pos == documents.end());
  if (!past_edge) documents.insert(pos, after);
}

Result<std::vector<Document>> LiveQuery::Apply(const std::vector<const ChangedDocument*>& changed,
                                               store::ReadView& view) {
  std::vector<Document> documents = documents_;
  for (const ChangedDocument* change : changed) Place(documents, *change);
  bool complete = complete_;
  if (query_.limit.has_value()) {
    const auto limit = static_cast<std::size_t>(*query_.limit);
    if (documents.size() > limit) {
      const auto extra = static_cast<std::ptrdiff_t>(documents.size() - limit);
      if (query_.limit_to_last) {
        documents.erase(documents.begin(), documents.begin() + extra);
      } else {
        documents.resize(limit);
      }
      complete = false;
    }
    if (documents.size() < limit && !complete) {
      // The window lost documents, and the ones that follow it are only in storage.
      LV_ASSIGN_OR_RETURN(documents, query::RunQuery(view, query_));
      complete = documents.size() < limit;
    }
  }
  std::swap(documents, documents_);
  complete_ = complete;
  return documents;
}

std::vector<DocumentChange> DiffResults(const std::vector<Document>& before,
                                        const std::vector<Document>& after) {
  std::map<ResourcePath, int> before_index;
  for (std::size_t i = 0; i < before.size(); ++i) {
    before_index.emplace(before[i].path, static_cast<int>(i));
  }
  std::map<ResourcePath, int> after_index;
  for (std::size_t i = 0; i < after.size(); ++i) {
    after_index.emplace(after[i].path, static_cast<int>(i));
  }
  std::vector<DocumentChange> changes;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (!after_index.contains(before[i].path)) {
      changes.push_back({DocumentChange::Type::kRemoved, before[i].path, static_cast<int>(i), -1});
    }
  }
  for (std::size_t i = 0; i < after.size(); ++i) {
    const int new_index = static_cast<int>(i);
    auto it = before_index.find(after[i].path);
    if (it == before_index.end()) {
      changes.push_back({DocumentChange::Type::kAdded, after[i].path, -1, new_index});
    } else if (before[static_cast<std::size_t>(it->second)].version != after[i].version) {
      changes.push_back({DocumentChange::Type::kModified, after[i].path, it->second, new_index});
    }
  }
  return changes;
}

std::vector<DocumentChange> AllAdded(const std::vector<Document>& documents) {
  return DiffResults({}, documents);
}

}  // namespace lyravine::docs
