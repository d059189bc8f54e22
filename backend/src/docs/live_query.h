// The result of a listened query, kept current from the documents each commit changes, and the
// changes between two results. Results hold shared, immutable documents, so that keeping many
// results current costs pointer copies, and a document a commit wrote is stored once however
// many results take it.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "core/document.h"
#include "core/status.h"
#include "docs/database.h"
#include "query/query.h"
#include "store/engine.h"

namespace lyravine::docs {

// An ordered result.
using SharedDocuments = std::vector<std::shared_ptr<const Document>>;

// One document that a commit changed, as results take it: its path and its state after the
// commit (null when the commit deleted it).
struct SharedChange {
  const ResourcePath* path = nullptr;
  std::shared_ptr<const Document> after;
};

// Moves `documents` into shared ones.
SharedDocuments Share(std::vector<Document> documents);

class LiveQuery {
 public:
  // Starts from a full run of `query` on `view`. REQUIRES: ValidateQuery(query).ok().
  static Result<LiveQuery> Load(query::Query query, store::ReadView& view);

  // Brings the result up to date with `changed`, the documents of the query's collection that
  // one commit wrote, and answers the previous result. Answers nullopt and leaves the result
  // unchanged when a limited result lost documents that only storage can replace: the caller
  // then runs the query again and Resets it.
  std::optional<SharedDocuments> Apply(const std::vector<SharedChange>& changed);

  const query::Query& query() const { return query_; }
  // The ordered, limited result.
  const SharedDocuments& documents() const { return documents_; }
  // Replaces the result, keeping the rest of the state consistent with it.
  void Reset(SharedDocuments documents);

 private:
  LiveQuery(query::Query query, SharedDocuments documents);

  bool Matches(const Document& document) const;
  // Removes the changed document from `documents` and inserts its new state at its place in
  // query order when it matches and lies within the part of the result that is known.
  void Place(SharedDocuments& documents, const SharedChange& change) const;

  query::Query query_;
  SharedDocuments documents_;
  // True when documents_ holds every match; false when a limit cut the result, so that only
  // the documents up to its far edge are known.
  bool complete_ = true;
};

// The changes that turn `before` into `after`, two results of one query: removals (with their
// old index), then additions and modifications (same path, another version) in the order of
// `after`.
std::vector<DocumentChange> DiffResults(const SharedDocuments& before,
                                        const SharedDocuments& after);

// Every document of `documents` as added, for a first snapshot.
std::vector<DocumentChange> AllAdded(const SharedDocuments& documents);

}  // namespace lyravine::docs
