// The access rules: one table from document path pattern to the predicates that decide reads
// and writes of the documents it matches. A path no pattern matches is denied, and so is an
// access whose predicate is missing.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/path_pattern.h"
#include "core/status.h"
#include "rules/rule_input.h"

namespace lyravine::rules {

using Predicate = std::function<bool(const RuleInput&)>;

// Top-level fields of a document that only some readers see (the e-mail address on a public
// profile). Every read leaves them out for anyone else, and no query may filter or order on them.
struct PrivateFields {
  std::vector<std::string> names;
  // Decides from the caller and the document's path alone; unset: nobody.
  Predicate visible_to;
};

struct Rule {
  // A document pattern: "users/{uid}/fans/{fanId}". Wildcards match exactly one id.
  std::string pattern;
  // Reading one document by its path.
  Predicate read;
  // Queries, listings, counts and query listeners on the pattern's collection. The input has no
  // document and no value for the document id's wildcard, only the query: the decision rests on
  // the caller, the collection path and the query's own constraints, never on the data, so a
  // refusal tells nothing about the documents. Unset: every query is refused.
  Predicate list;
  Predicate create;  // the document is absent before the commit
  Predicate update;  // present before and after
  Predicate remove;  // present before, absent after
  PrivateFields private_fields;
};

class RuleTable {
 public:
  // Adds a rule. A malformed pattern or one added twice makes status() fail; the rules of the
  // service are constants, so tests catch that.
  void Add(Rule rule);
  const Status& status() const { return status_; }

  struct Match {
    const Rule* rule = nullptr;
    PathParams params;
  };
  // The first rule added whose pattern matches `document`; nullopt when none does.
  std::optional<Match> Find(const ResourcePath& document) const;
  // The first rule whose documents live in `collection`, with the collection's wildcards.
  std::optional<Match> FindCollection(const ResourcePath& collection) const;

  // The patterns, in the order added (for tests that walk every collection).
  std::vector<std::string> Patterns() const;

 private:
  struct Entry {
    Rule rule;
    PathPattern pattern;
    std::size_t segments = 0;
  };
  std::vector<Entry> entries_;
  Status status_;
};

}  // namespace lyravine::rules
