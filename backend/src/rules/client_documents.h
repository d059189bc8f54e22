// The document database as a client sees it: every read, query, count, commit and listen
// snapshot passes the access rules for the caller. Service callers go straight through.
#pragma once

#include <functional>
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
  // A query or listing is refused whole when any document it returns may not be read.
  Result<std::vector<Document>> List(const auth::Caller& caller, const ResourcePath& collection);
  Result<std::vector<Document>> RunQuery(const auth::Caller& caller, const query::Query& query);
  Result<int64_t> Count(const auth::Caller& caller, const query::Query& query);
  void CommitAsync(const auth::Caller& caller, std::vector<docs::Write> writes,
                   std::function<void(Result<docs::CommitResult>)> done);

  // ok when `caller` may see what `snapshot` of `target` shows: the document of a document
  // target, and every document a query snapshot adds or changes.
  Status CheckSnapshot(const auth::Caller& caller, const docs::ListenTarget& target,
                       const docs::Snapshot& snapshot);

  docs::Database& database() { return database_; }

 private:
  Status CheckDocuments(const auth::Caller& caller, const std::vector<Document>& documents);

  docs::Database& database_;
  const AccessRules& rules_;
};

}  // namespace lyravine::rules
