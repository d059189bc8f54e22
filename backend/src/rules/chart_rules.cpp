// Access rules of counts and charts: the interaction tracker's records, which no client reads
// or writes, and the charts the backend publishes for everyone.
#include "rules/lyravine_rules.h"
#include "rules/predicates.h"

namespace lyravine::rules {

void AddChartRules(RuleTable& table) {
  // The interaction tracker's marks that keep a user's repeated interactions with a song from
  // counting twice, and its weekly counts per song: service records no client reads or writes.
  table.Add({.pattern = "interactionMarks/{uid}/songs/{songId}"});
  table.Add({.pattern = "chartWeeks/{week}/songs/{songId}"});
  // Weekly charts, their index and the artist charts: published by the backend, read by all.
  table.Add({.pattern = "charts/weekly/{week}/{chartId}", .read = Anyone(), .list = Anyone()});
  table.Add(
      {.pattern = "artistCharts/weekly/{week}/{chartId}", .read = Anyone(), .list = Anyone()});
}

}  // namespace lyravine::rules
