// What an access rule sees when it decides one request on one document.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "auth/caller.h"
#include "core/document.h"
#include "core/path_pattern.h"
#include "core/resource_path.h"
#include "docs/database.h"
#include "query/query.h"

namespace lyravine::rules {

enum class Access { kGet, kList, kCreate, kUpdate, kDelete };

// Other documents a rule may consult. For a read both answer the store as it is now; for a
// commit, Get answers the state before the commit and GetAfter the state the commit would
// leave. nullptr means absent. A failed read counts as absent, so a rule that needs the
// document denies.
class Lookup {
 public:
  virtual ~Lookup() = default;
  virtual const Document* Get(const ResourcePath& path) = 0;
  virtual const Document* GetAfter(const ResourcePath& path) = 0;
  // The number of documents directly in `collection` as the commit would leave it, counting no
  // further than `at_most`. Only a commit can answer it as its writer sees the store, so two
  // commits that each add one cannot both pass a limit; elsewhere, and when the count fails,
  // the answer is nullopt and a rule that needs it denies.
  virtual std::optional<int64_t> CountAfter(const ResourcePath& /*collection*/,
                                            int64_t /*at_most*/) {
    return std::nullopt;
  }

  // The same, for a path written as text ("users/abc/fans/def"); nullptr for a malformed one.
  const Document* Get(std::string_view path);
  const Document* GetAfter(std::string_view path);
};

// True when a filter or an order of `query` reads the top-level `field` or a field inside it.
bool QueryReadsField(const query::Query& query, std::string_view field);

// Top-level field names.
using FieldNames = std::set<std::string, std::less<>>;

struct RuleInput {
  const auth::Caller& caller;
  Access access = Access::kGet;
  const ResourcePath& path;
  const PathParams& params;
  // The stored document, nullptr when absent. For reads this is the document being read.
  const Document* before = nullptr;
  // The document as the commit would leave it; nullptr for reads and deletions.
  const Document* after = nullptr;
  // Top-level fields that differ between `before` and `after` (added, removed or changed);
  // every field of `after` for a creation. Empty for reads and deletions.
  const FieldNames& changed;
  // Every document the same commit changes, this one included; empty for reads.
  const std::vector<docs::ChangedDocument>& commit;
  Lookup& lookup;
  // The query a list decision is about; nullptr for gets and commits.
  const query::Query* query = nullptr;

  // The caller's uid, "" for nobody.
  std::string_view uid() const;
  bool signed_in() const { return caller.signed_in(); }
  // The wildcard `name`; "" when the pattern has none of that name.
  const std::string& param(std::string_view name) const;
  // Signed in as the user the wildcard `name` holds.
  bool CallerIs(std::string_view name) const;

  // The document the request is about: `after` for creations and updates, `before` otherwise.
  const Document* resource() const;
  // A top-level field of `before`, `after` or resource(); nullptr when the document or the
  // field is missing.
  const Value* BeforeField(std::string_view field) const;
  const Value* AfterField(std::string_view field) const;
  const Value* Field(std::string_view field) const;

  // True when only fields in `allowed` changed.
  bool OnlyChanged(std::initializer_list<std::string_view> allowed) const;
  // True when none of `kept` changed.
  bool NoneChanged(std::initializer_list<std::string_view> kept) const;

  // The value a `==` filter of the query pins the top-level `field` to; nullptr when the query
  // has none (or there is no query).
  const Value* QueryEquals(std::string_view field) const;
  // True when the query holds `field` array-contains `text`.
  bool QueryContains(std::string_view field, std::string_view text) const;
  // True when a filter or an order of the query reads the top-level `field` or a field in it.
  bool QueryReads(std::string_view field) const;

  // Another document of the same commit, nullptr when the commit does not change it.
  const docs::ChangedDocument* InCommit(const ResourcePath& path) const;
  const docs::ChangedDocument* InCommit(std::string_view path) const;
};

}  // namespace lyravine::rules
