#include "rules/access_rules.h"

#include <string>

namespace lyravine::rules {
namespace {

std::string_view AccessName(Access access) {
  switch (access) {
    case Access::kGet:
      return "get";
    case Access::kList:
      return "list";
    case Access::kCreate:
    case Access::kUpdate:
    case Access::kDelete:
      return "write";
  }
  return "access";
}

// The top-level fields that differ between two states of a document.
FieldNames ChangedFields(const Document* before, const Document* after) {
  FieldNames changed;
  if (after != nullptr) {
    for (const auto& [name, value] : after->fields) {
      const auto old = before != nullptr ? before->fields.find(name) : Map::const_iterator();
      if (before == nullptr || old == before->fields.end() || !(old->second == value) ||
          old->second.type_order() != value.type_order()) {
        changed.insert(name);
      }
    }
  }
  if (before != nullptr) {
    for (const auto& [name, value] : before->fields) {
      if (after == nullptr || !after->fields.contains(name)) changed.insert(name);
    }
  }
  return changed;
}

// Reads for rules during a commit: before-states come from the commit's changes where it has
// them and from the transaction otherwise; after-states from the transaction.
class CommitLookup final : public Lookup {
 public:
  explicit CommitLookup(const docs::CommitCheck& check) : check_(check) {}

  const Document* Get(const ResourcePath& path) override {
    for (const docs::ChangedDocument& change : check_.changes) {
      if (change.path == path) return change.before ? &*change.before : nullptr;
    }
    return GetAfter(path);
  }

  const Document* GetAfter(const ResourcePath& path) override {
    const std::string key = path.ToString();
    auto it = after_.find(key);
    if (it == after_.end()) {
      Result<std::optional<Document>> read = check_.read_after(path);
      it = after_.emplace(key, read.ok() ? std::move(read).value() : std::nullopt).first;
    }
    return it->second ? &*it->second : nullptr;
  }

  std::optional<int64_t> CountAfter(const ResourcePath& collection, int64_t at_most) override {
    Result<int64_t> count = check_.count_after(collection, at_most);
    return count.ok() ? std::optional<int64_t>(*count) : std::nullopt;
  }
  using Lookup::Get;
  using Lookup::GetAfter;

 private:
  const docs::CommitCheck& check_;
  std::map<std::string, std::optional<Document>, std::less<>> after_;
};

}  // namespace

Status PermissionDenied(Access access, const ResourcePath& path) {
  return Status(Code::kPermissionDenied,
                "missing or insufficient permissions: " + std::string(AccessName(access)) + " of " +
                    path.ToString());
}

Status AccessRules::CheckRead(const auth::Caller& caller, Access access, const ResourcePath& path,
                              const Document* document, Lookup& lookup) const {
  if (caller.service || open_) return Status();
  std::optional<RuleTable::Match> match = table_.Find(path);
  if (!match || !match->rule->read) return PermissionDenied(access, path);
  static const FieldNames kNoFields;
  static const std::vector<docs::ChangedDocument> kNoCommit;
  const RuleInput input{caller,  access,    path,      match->params, document,
                        nullptr, kNoFields, kNoCommit, lookup};
  return match->rule->read(input) ? Status() : PermissionDenied(access, path);
}

Status AccessRules::CheckList(const auth::Caller& caller, const query::Query& query,
                              Lookup& lookup) const {
  if (caller.service || open_) return Status();
  const ResourcePath& collection = query.collection;
  std::optional<RuleTable::Match> match = table_.FindCollection(collection);
  if (!match || !match->rule->list) return PermissionDenied(Access::kList, collection);
  // A filter or an order on a hidden field would tell its values one query at a time.
  for (const std::string& hidden : match->rule->private_fields.names) {
    if (QueryReadsField(query, hidden)) return PermissionDenied(Access::kList, collection);
  }
  static const FieldNames kNoFields;
  static const std::vector<docs::ChangedDocument> kNoCommit;
  const RuleInput input{caller,  Access::kList, collection, match->params, nullptr,
                        nullptr, kNoFields,     kNoCommit,  lookup,        &query};
  return match->rule->list(input) ? Status() : PermissionDenied(Access::kList, collection);
}

std::vector<std::string> AccessRules::HiddenFields(const auth::Caller& caller,
                                                   const Document& document, Lookup& lookup) const {
  if (caller.service || open_) return {};
  std::optional<RuleTable::Match> match = table_.Find(document.path);
  if (!match) return {};
  const PrivateFields& hidden = match->rule->private_fields;
  std::vector<std::string> present;
  for (const std::string& name : hidden.names) {
    if (document.fields.contains(name)) present.push_back(name);
  }
  if (present.empty()) return present;
  static const FieldNames kNoFields;
  static const std::vector<docs::ChangedDocument> kNoCommit;
  const RuleInput input{caller,  Access::kGet, document.path, match->params, nullptr,
                        nullptr, kNoFields,    kNoCommit,     lookup};
  if (hidden.visible_to && hidden.visible_to(input)) return {};
  return present;
}

Status AccessRules::CheckCommit(const auth::Caller& caller, const docs::CommitCheck& check) const {
  if (caller.service || open_) return Status();
  CommitLookup lookup(check);
  for (const docs::ChangedDocument& change : check.changes) {
    const Document* before = change.before ? &*change.before : nullptr;
    const Document* after = change.after ? &*change.after : nullptr;
    const Access access = before == nullptr
                              ? Access::kCreate
                              : (after == nullptr ? Access::kDelete : Access::kUpdate);
    std::optional<RuleTable::Match> match = table_.Find(change.path);
    if (!match) return PermissionDenied(access, change.path);
    const Predicate& allow = access == Access::kCreate   ? match->rule->create
                             : access == Access::kUpdate ? match->rule->update
                                                         : match->rule->remove;
    const FieldNames changed = ChangedFields(before, after);
    const RuleInput input{caller, access,  change.path,   match->params, before,
                          after,  changed, check.changes, lookup};
    if (!allow || !allow(input)) return PermissionDenied(access, change.path);
  }
  for (const docs::Write& write : check.writes) {
    // A verify write tells whether a document changed, so it needs the right to read it.
    if (write.kind == docs::Write::Kind::kVerify) {
      LV_RETURN_IF_ERROR(
          CheckRead(caller, Access::kGet, write.path, lookup.Get(write.path), lookup));
    }
    // Deleting an absent document changes nothing, but answering it differently from deleting
    // a present one would tell whether the document exists.
    if (write.kind == docs::Write::Kind::kDelete && lookup.Get(write.path) == nullptr) {
      LV_RETURN_IF_ERROR(CheckAbsentDelete(caller, write.path, check.changes, lookup));
    }
  }
  return Status();
}

Status AccessRules::CheckAbsentDelete(const auth::Caller& caller, const ResourcePath& path,
                                      const std::vector<docs::ChangedDocument>& commit,
                                      Lookup& lookup) const {
  std::optional<RuleTable::Match> match = table_.Find(path);
  if (!match) return PermissionDenied(Access::kDelete, path);
  static const FieldNames kNoFields;
  const RuleInput input{caller,  Access::kDelete, path,   match->params, nullptr,
                        nullptr, kNoFields,       commit, lookup};
  // Whoever may see that it is absent, or could delete it without knowing what it held, learns
  // nothing from the answer.
  if (match->rule->remove && match->rule->remove(input)) return Status();
  return CheckRead(caller, Access::kGet, path, nullptr, lookup).ok()
             ? Status()
             : PermissionDenied(Access::kDelete, path);
}

const Document* DatabaseLookup::Get(const ResourcePath& path) {
  const std::string key = path.ToString();
  auto it = cache_.find(key);
  if (it == cache_.end()) {
    Result<docs::DocumentRead> read = database_.Get(path);
    it = cache_.emplace(key, read.ok() ? std::move(read->document) : std::nullopt).first;
  }
  return it->second ? &*it->second : nullptr;
}

}  // namespace lyravine::rules
