#include "rules/rule_input.h"

#include <algorithm>

namespace lyravine::rules {
namespace {

const std::string& EmptyText() {
  static const std::string empty;
  return empty;
}

const Value* TopLevelField(const Document* document, std::string_view field) {
  if (document == nullptr) return nullptr;
  auto it = document->fields.find(field);
  return it == document->fields.end() ? nullptr : &it->second;
}

}  // namespace

const Document* Lookup::Get(std::string_view path) {
  Result<ResourcePath> parsed = ResourcePath::Parse(path);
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

bool RuleInput::CallerIs(std::string_view name) const {
  return signed_in() && !param(name).empty() && param(name) == uid();
}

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

bool RuleInput::OnlyChanged(std::initializer_list<std::string_view> allowed) const {
  return std::all_of(changed.begin(), changed.end(), [&](const std::string& field) {
    return std::find(allowed.begin(), allowed.end(), field) != allowed.end();
  });
}

bool RuleInput::NoneChanged(std::initializer_list<std::string_view> kept) const {
  return std::none_of(kept.begin(), kept.end(),
                      [&](std::string_view field) { return changed.contains(field); });
}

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
