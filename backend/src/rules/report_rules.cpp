// Access rules of reports: a signed-in user files one about a profile, in their own name; only
// the operator reads them, so no client reads or lists them.
#include "rules/lyravine_rules.h"
#include "rules/predicates.h"
#include "rules/value_checks.h"

namespace lyravine::rules {
namespace {

bool IsNewReport(const RuleInput& in) {
  return in.signed_in() && FieldIsCaller(in, "reporterUID") &&
         in.OnlyChanged({"reporterUID", "reportedUID", "reason", "createdAt"}) &&
         IsTextValue(in.Field("reportedUID")) && IsTextValue(in.Field("reason")) &&
         IsTimestamp(in.Field("createdAt"));
}

}  // namespace

void AddReportRules(RuleTable& table) {
  table.Add({.pattern = "reports/{reportId}", .create = IsNewReport});
}

}  // namespace lyravine::rules
