// Access rules of merch: written whole by its owner; every opening by someone else, signed in
// or not, counts one view.
#include <string_view>

#include "rules/catalogue_checks.h"
#include "rules/lyravine_rules.h"
#include "rules/predicates.h"

namespace lyravine::rules {
namespace {

// Visitors open the order link in their browser: only a web address may be stored there.
bool IsWebAddress(const Value* value) {
  if (value == nullptr || !value->is_string()) return false;
  std::string_view link = value->string();
  return link.starts_with("http://") || link.starts_with("https://");
}

bool IsNewMerchItem(const RuleInput& in) {
  return in.CallerIs("uid") && FieldIsCaller(in, "uid") && FieldIsParam(in, "id", "merchId") &&
         IsZero(in.Field("merchClicks")) && IsWebAddress(in.Field("orderLink"));
}

bool CountsMerchView(const RuleInput& in) {
  return !in.CallerIs("uid") && in.OnlyChanged({"merchClicks"}) && StepsBy(in, "merchClicks", 1);
}

}  // namespace

void AddMerchRules(RuleTable& table) {
  // Merch: public; written whole and deleted by the owner; visitors count views.
  table.Add({.pattern = "users/{uid}/merch/{merchId}",
             .read = Anyone(),
             .list = Anyone(),
             .create = IsNewMerchItem,
             .update = CountsMerchView,
             .remove = CallerIs("uid")});
}

}  // namespace lyravine::rules
