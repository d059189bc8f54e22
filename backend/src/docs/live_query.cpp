/*
 * Keeps a query's result current from committed changes, reading storage only when it cannot.
 * Share wraps documents in shared pointers, so the live result and the snapshots made from it hold
 * the same documents. Load runs the query once; Apply places each changed document, trims to the
 * limit, then either stores the new result and returns the previous one for diffing, or returns
 * nullopt with its state untouched when the window fell below its limit while the documents that
 * would follow it exist only in storage. DiffResults turns two results into removed, added and
 * modified entries by id and version.
 */
#include "docs/live_query.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "query/executor.h"

namespace lyravine::docs {
namespace {

// Positions by document id: the documents of one result share their collection.
std::unordered_map<std::string_view, int> PositionsById(const SharedDocuments& documents) {
  // Keys are views into the documents' paths, so the map must not outlive `documents`; for a
  // duplicate id emplace keeps the first position.
  std::unordered_map<std::string_view, int> positions;
  positions.reserve(documents.size());
  for (std::size_t i = 0; i < documents.size(); ++i) {
    positions.emplace(documents[i]->path.id(), static_cast<int>(i));
  }
  return positions;
}

}  // namespace

SharedDocuments Share(std::vector<Document> documents) {
  SharedDocuments shared;
  shared.reserve(documents.size());
  for (Document& document : documents) {
    shared.push_back(std::make_shared<const Document>(std::move(document)));
  }
  return shared;
}

LiveQuery::LiveQuery(query::Query query, SharedDocuments documents) : query_(std::move(query)) {
  Reset(std::move(documents));
}

Result<LiveQuery> LiveQuery::Load(query::Query query, store::ReadView& view) {
  LV_ASSIGN_OR_RETURN(std::vector<Document> documents, query::RunQuery(view, query));
  return LiveQuery(std::move(query), Share(std::move(documents)));
}

void LiveQuery::Reset(SharedDocuments documents) {
  documents_ = std::move(documents);
  // A result is complete when the query is unlimited or returned fewer documents than its limit.
  // Example: limit 3 with 2 documents is complete; with 3 documents storage may hold more.
  complete_ = !query_.limit.has_value() || static_cast<int64_t>(documents_.size()) < *query_.limit;
}

bool LiveQuery::Matches(const Document& document) const {
  return query::MatchesFilters(query_, document.fields) && query::WithinCursors(query_, document);
}

void LiveQuery::Place(SharedDocuments& documents, const SharedChange& change) const {
  // Every document of the result and the change lie in the query's collection.
  std::erase_if(documents, [&](const std::shared_ptr<const Document>& d) {
    return d->path.id() == change.path->id();
  });
  if (!change.after || !Matches(*change.after)) return;
  auto pos = std::lower_bound(
      documents.begin(), documents.end(), change.after,
      [&](const std::shared_ptr<const Document>& a, const std::shared_ptr<const Document>& b) {
        return query::CompareInQueryOrder(query_, *a, *b) < 0;
      });
  // Past the known edge of a cut result (the end, or the start for limit-to-last) a document
  // may or may not belong; leaving it out keeps the known part exact.
  const bool past_edge =
      !complete_ && (query_.limit_to_last ? pos == documents.begin() : pos == documents.end());
  // Example: limit 3 by plays descending holding 9, 4, 3 and not complete; a change with 0 plays
  // lands at the end and is left out, since storage may hold documents between 0 and 3 that the
  // window never loaded.
  if (!past_edge) documents.insert(pos, change.after);
}

std::optional<SharedDocuments> LiveQuery::Apply(const std::vector<SharedChange>& changed) {
  // Works on a copy, so a nullopt return leaves documents_ and complete_ as they were.
  SharedDocuments documents = documents_;
  for (const SharedChange& change : changed) Place(documents, change);
  bool complete = complete_;
  // Example: limit 3 holding d, c, b and not complete; deleting d leaves 2, so nullopt is returned
  // and the caller must read storage. Had the result been complete, those 2 would be the whole
  // answer.
  if (query_.limit.has_value()) {
    const auto limit = static_cast<std::size_t>(*query_.limit);
    // Over the limit, limit-to-last drops from the front and other queries drop from the back; the
    // dropped documents are now known only to storage, so the result is no longer complete.
    if (documents.size() > limit) {
      const auto extra = static_cast<std::ptrdiff_t>(documents.size() - limit);
      if (query_.limit_to_last) {
        documents.erase(documents.begin(), documents.begin() + extra);
      } else {
        documents.resize(limit);
      }
      complete = false;
    }
    // The window lost documents, and the ones that follow it are only in storage.
    if (documents.size() < limit && !complete) return std::nullopt;
  }
  // After the swap `documents` holds the old result, which is what is returned.
  std::swap(documents, documents_);
  complete_ = complete;
  return documents;
}

std::vector<DocumentChange> DiffResults(const SharedDocuments& before,
                                        const SharedDocuments& after) {
  // Removed entries come first in `before` order with new_index -1, then added and modified ones
  // in `after` order; an id present in both with the same version yields no entry even if its
  // position moved.
  const std::unordered_map<std::string_view, int> before_index = PositionsById(before);
  const std::unordered_map<std::string_view, int> after_index = PositionsById(after);
  std::vector<DocumentChange> changes;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (!after_index.contains(before[i]->path.id())) {
      changes.push_back({DocumentChange::Type::kRemoved, before[i]->path, static_cast<int>(i), -1});
    }
  }
  for (std::size_t i = 0; i < after.size(); ++i) {
    const int new_index = static_cast<int>(i);
    auto it = before_index.find(after[i]->path.id());
    if (it == before_index.end()) {
      changes.push_back({DocumentChange::Type::kAdded, after[i]->path, -1, new_index});
    } else if (before[static_cast<std::size_t>(it->second)]->version != after[i]->version) {
      changes.push_back({DocumentChange::Type::kModified, after[i]->path, it->second, new_index});
    }
  }
  return changes;
}

std::vector<DocumentChange> AllAdded(const SharedDocuments& documents) {
  // Diffing against an empty result marks every document as added, with new_index equal to its
  // position.
  return DiffResults({}, documents);
}

}  // namespace lyravine::docs
