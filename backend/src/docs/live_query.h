// The result of a listened query, kept current from the documents each commit changes, and the
// changes between two results.
#pragma once

#include <optional>
#include <vector>

#include "core/document.h"
#include "core/status.h"
#include "docs/database.h"
#include "query/query.h"
#include "store/engine.h"

namespace lyravine::docs {

class LiveQuery {
 public:
  // Starts from a full run of `query` on `view`. REQUIRES: ValidateQuery(query).ok().
  static Result<LiveQuery> Load(query::Query query, store::ReadView& view);

  // Brings the result up to date with `changed`, the documents of the query's collection that
  // one commit wrote, and answers the previous result. `view` shows the state right after that
  // commit; it is read only when a limited result lost documents that only storage can
  // replace. On error the result is unchanged.
  Result<std::vector<Document>> Apply(const std::vector<const ChangedDocument*>& changed,
                                      store::ReadView& view);

  const query::Query& query() const { return query_; }
  // The ordered, limited result.
  const std::vector<Document>& documents() const { return documents_; }
  // Replaces the result, keeping the rest of the state consistent with it.
  void Reset(std::vector<Document> documents);

 private:
  LiveQuery(query::Query query, std::vector<Document> documents);

  bool Matches(const Document& document) const;
  // Removes `path` from `documents` and inserts `after` at its place in query order when it
  // matches and lies within the part of the result that is known.
  void Place(std::vector<Document>& documents, const ChangedDocument& change) const;

  query::Query query_;
  std::vector<Document> documents_;
  // True when documents_ holds every match; false when a limit cut the result, so that only
  // the documents up to its far edge are known.
  bool complete_ = true;
};

// The changes that turn `before` into `after`: removals (with their old index), then additions
// and modifications (same path, another version) in the order of `after`.
std::vector<DocumentChange> DiffResults(const std::vector<Document>& before,
                                        const std::vector<Document>& after);

// Every document of `documents` as added, for a first snapshot.
std::vector<DocumentChange> AllAdded(const std::vector<Document>& documents);

}  // namespace lyravine::docs
