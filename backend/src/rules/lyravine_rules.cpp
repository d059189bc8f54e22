#include "rules/lyravine_rules.h"

#include <array>

namespace lyravine::rules {

Result<RuleTable> LyravineRules() {
  // The first pattern that matches a path decides it, so the order stays fixed.
  static constexpr std::array kFamilies = {
      AddAccountRules, AddSongRules,        AddAlbumRules,   AddPlaylistRules, AddLibraryRules,
      AddChartRules,   AddConcertRules,     AddBookingRules, AddMerchRules,    AddCommunityRules,
      AddPartyRules,   AddInnerCircleRules, AddReportRules};
  RuleTable table;
  for (const auto add : kFamilies) add(table);
  if (!table.status().ok()) return table.status();
  return table;
}

}  // namespace lyravine::rules
