// The document database as a client sees it: every read, query, count, commit and listen
// snapshot passes the access rules for the caller, and reads leave out the fields the rules keep
// from the caller. Service callers go straight through.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "auth/caller.h"
#include "docs/database.h"
#include "query/query.h"
#include "rules/access_rules.h"

namespace lyravine::rules {

class ClientDocuments {
 public:
  ClientDocuments(docs::Database& database, const AccessRules& rules)
      : database_(database), rules_(rules) {}

  Result<docs::DocumentRead> Get(const auth::Caller& caller, const ResourcePath& document);
  Result<std::vector<docs::DocumentRead>> GetAll(const auth::Caller& caller,
                                                 const std::vector<ResourcePath>& documents);
  // Queries and listings are decided before they run, from the query itself (see Rule::list).
  Result<std::vector<Document>> List(const auth::Caller& caller, const ResourcePath& collection);
  Result<std::vector<Document>> RunQuery(const auth::Caller& caller, const query::Query& query);
  Result<int64_t> Count(const auth::Caller& caller, const query::Query& query);
  // A commit that fails on a document the caller may not read (an update of an absent one, an
  // unmet version or existence) is answered with the same refusal as a commit the rules refuse,
  // so that the answer does not tell whether the document exists or which version it has.
  void CommitAsync(const auth::Caller& caller, std::vector<docs::Write> writes,
                   std::function<void(Result<docs::CommitResult>)> done);

  // ok when `caller` may start listening to `target`: a query target is decided as RunQuery
  // decides; a document target by its snapshots.
  Status CheckListen(const auth::Caller& caller, const docs::ListenTarget& target);
  // ok when `caller` may see what `snapshot` of `target` shows: the document of a document
  // target; for a query target the query is decided again (the caller's own standing, such as a
  // premium support, may have changed).
  Status CheckSnapshot(const auth::Caller& caller, const docs::ListenTarget& target,
                       const docs::Snapshot& snapshot);
  // `snapshot` as `caller` may see it: the same object when nothing is hidden from the caller,
  // otherwise a copy without the hidden fields.
  std::shared_ptr<const docs::Snapshot> Visible(const auth::Caller& caller,
                                                std::shared_ptr<const docs::Snapshot> snapshot);

  docs::Database& database() { return database_; }

 private:
  // Removes the fields the rules keep from `caller`; true when it removed any.
  bool Hide(const auth::Caller& caller, Document& document, Lookup& lookup);
  void HideAll(const auth::Caller& caller, std::vector<Document>& documents);

  docs::Database& database_;
  const AccessRules& rules_;
};

}  // namespace lyravine::rules
