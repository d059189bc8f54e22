// Applies a RuleTable to reads and commits on behalf of one caller. Service callers pass every
// check; anyone else is denied unless a rule allows the access.
#pragma once

#include <vector>

#include "auth/caller.h"
#include "core/status.h"
#include "docs/database.h"
#include "rules/rule_input.h"
#include "rules/rule_table.h"

namespace lyravine::rules {

// permission-denied with the message every refusal carries: "get of <document>", "list of
// <collection>" or "write of <document>". Writes are not told apart, so that a refusal does not
// reveal whether the document existed.
Status PermissionDenied(Access access, const ResourcePath& path);

class AccessRules {
 public:
  explicit AccessRules(RuleTable table) : table_(std::move(table)) {}
  // Rules that allow everything, for tests and benchmarks of the engine itself.
  static AccessRules Open() {
    AccessRules rules{RuleTable()};
    rules.open_ = true;
    return rules;
  }

  // ok when `caller` may read `document` (nullptr: absent) at `path` with kGet or kList.
  Status CheckRead(const auth::Caller& caller, Access access, const ResourcePath& path,
                   const Document* document, Lookup& lookup) const;

  // ok when `caller` may run `query` (a listing is a query without constraints). Decided from
  // the caller, the collection path and the query alone; a refusal names the collection.
  Status CheckList(const auth::Caller& caller, const query::Query& query, Lookup& lookup) const;

  // The fields of `document` that its rule keeps from `caller` (see PrivateFields); empty when
  // the caller sees it whole.
  std::vector<std::string> HiddenFields(const auth::Caller& caller, const Document& document,
                                        Lookup& lookup) const;

  // The commit guard for `caller`: every changed document passes its create, update or delete
  // rule, and every document a verify write names passes its read rule.
  Status CheckCommit(const auth::Caller& caller, const docs::CommitCheck& check) const;

  const RuleTable& table() const { return table_; }

 private:
  // The check for the delete of a document that is absent before the commit.
  Status CheckAbsentDelete(const auth::Caller& caller, const ResourcePath& path,
                           const std::vector<docs::ChangedDocument>& commit, Lookup& lookup) const;

  RuleTable table_;
  bool open_ = false;
};

// Reads for rules through the database: the current state, cached for one request.
class DatabaseLookup final : public Lookup {
 public:
  explicit DatabaseLookup(docs::Database& database) : database_(database) {}
  const Document* Get(const ResourcePath& path) override;
  const Document* GetAfter(const ResourcePath& path) override { return Get(path); }
  using Lookup::Get;
  using Lookup::GetAfter;

 private:
  docs::Database& database_;
  std::map<std::string, std::optional<Document>, std::less<>> cache_;
};

}  // namespace lyravine::rules
