#include "rules/lyravine_rules.h"

namespace lyravine::rules {

Result<RuleTable> LyravineRules() {
  RuleTable table;
  AddAccountRules(table);
  AddCatalogueRules(table);
  AddCommunityRules(table);
  AddPartyRules(table);
  AddInnerCircleRules(table);
  if (!table.status().ok()) return table.status();
  return table;
}

}  // namespace lyravine::rules
