/*
 * Implements RuleInput's helpers. The text overloads of Lookup parse a path and pass it to the
 * virtual path overloads. The field accessors pick `before`, `after` or resource() by access kind.
 * The query helpers scan the filters of the list decision's query, and InCommit searches the
 * commit's changed documents.
 */
#include "rules/rule_input.h"

#include <algorithm>

namespace lyravine::rules {
namespace {

// A function-local static, so param() can return a reference for a missing wildcard that outlives
// the call.
const std::string& EmptyText() {
  static const std::string empty;
  return empty;
}

// An absent document (for example `after` on a deletion) answers like a missing field. Only
// top-level keys are looked up, so "a.b" is taken as one literal name.
const Value* TopLevelField(const Document* document, std::string_view field) {
  if (document == nullptr) return nullptr;
  auto it = document->fields.find(field);
  return it == document->fields.end() ? nullptr : &it->second;
}

// True when `path` is the top-level `field` itself or a field inside it.
bool Reads(const FieldPath& path, std::string_view field) {
  // The path "counts.2" reads field "counts"; an empty path reads nothing.
  return !path.empty() && path.segments().front() == field;
}

// Stricter than Reads: "counts.2" does not count as the field "counts".
bool IsTopLevel(const FieldPath& path, std::string_view field) {
  return path.segments().size() == 1 && path.segments().front() == field;
}

}  // namespace

const Document* Lookup::Get(std::string_view path) {
  Result<ResourcePath> parsed = ResourcePath::Parse(path);
  // A malformed text or a collection path such as "users" yields nullptr, which rules treat as an
  // absent document.
  if (!parsed.ok() || !parsed->is_document()) return nullptr;
  return Get(*parsed);
}

const Document* Lookup::GetAfter(std::string_view path) {
  Result<ResourcePath> parsed = ResourcePath::Parse(path);
  if (!parsed.ok() || !parsed->is_document()) return nullptr;
  return GetAfter(*parsed);
}

std::string_view RuleInput::uid() const {
  return caller.uid ? std::string_view(*caller.uid) : std::string_view();
}

const std::string& RuleInput::param(std::string_view name) const {
  auto it = params.find(name);
  return it == params.end() ? EmptyText() : it->second;
}

// False for nobody and for a pattern without that wildcard. With param("uid") == "ava", only
// caller ava passes.
bool RuleInput::CallerIs(std::string_view name) const {
  return signed_in() && !param(name).empty() && param(name) == uid();
}

// Deletions and reads use `before`, since `after` is nullptr for them.
const Document* RuleInput::resource() const {
  return access == Access::kCreate || access == Access::kUpdate ? after : before;
}

const Value* RuleInput::BeforeField(std::string_view field) const {
  return TopLevelField(before, field);
}

const Value* RuleInput::AfterField(std::string_view field) const {
  return TopLevelField(after, field);
}

const Value* RuleInput::Field(std::string_view field) const {
  return TopLevelField(resource(), field);
}

// An empty `changed` (reads, deletions) passes. With changed {uid, date_added}, the list {uid,
// date_added} passes, but an added "n" fails.
bool RuleInput::OnlyChanged(std::initializer_list<std::string_view> allowed) const {
  return std::all_of(changed.begin(), changed.end(), [&](const std::string& field) {
    return std::find(allowed.begin(), allowed.end(), field) != allowed.end();
  });
}

bool RuleInput::NoneChanged(std::initializer_list<std::string_view> kept) const {
  return std::none_of(kept.begin(), kept.end(),
                      [&](std::string_view field) { return changed.contains(field); });
}

// The first `==` filter on exactly this top-level field wins. A filter on "a.b" does not pin "a".
const Value* RuleInput::QueryEquals(std::string_view field) const {
  if (query == nullptr) return nullptr;
  for (const query::Filter& filter : query->filters) {
    if (filter.op == query::Operator::kEqual && IsTopLevel(filter.field, field)) {
      return &filter.value;
    }
  }
  return nullptr;
}

// Only string filter values can match `text`.
bool RuleInput::QueryContains(std::string_view field, std::string_view text) const {
  if (query == nullptr) return false;
  return std::any_of(query->filters.begin(), query->filters.end(), [&](const query::Filter& f) {
    return f.op == query::Operator::kArrayContains && IsTopLevel(f.field, field) &&
           f.value.is_string() && f.value.string() == text;
  });
}

// Unlike QueryEquals, any operator and nested paths count, and orderings are checked too.
bool QueryReadsField(const query::Query& query, std::string_view field) {
  return std::any_of(query.filters.begin(), query.filters.end(),
                     [&](const query::Filter& f) { return Reads(f.field, field); }) ||
         std::any_of(query.order_by.begin(), query.order_by.end(),
                     [&](const query::OrderBy& o) { return Reads(o.field, field); });
}

bool RuleInput::QueryReads(std::string_view field) const {
  return query != nullptr && QueryReadsField(*query, field);
}

// Linear search by exact path. The pointer aims into `commit` and is valid as long as that vector
// is.
const docs::ChangedDocument* RuleInput::InCommit(const ResourcePath& other) const {
  auto it = std::find_if(commit.begin(), commit.end(),
                         [&](const docs::ChangedDocument& change) { return change.path == other; });
  return it == commit.end() ? nullptr : &*it;
}

const docs::ChangedDocument* RuleInput::InCommit(std::string_view other) const {
  Result<ResourcePath> parsed = ResourcePath::Parse(other);
  return parsed.ok() ? InCommit(*parsed) : nullptr;
}

}  // namespace lyravine::rules
