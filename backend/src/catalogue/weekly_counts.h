// A song's counts for one chart week, as the song's `chartMetrics` and the service's weekly
// record keep them. Every counted interaction adds its weight to `weeklyScore` and to the
// entry of its country in `weeklyByCountry`, so the country entries add up to the score:
// stream 1, share 2, save 3, playlist addition 4.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "catalogue/interaction_report.h"
#include "core/value.h"

namespace lyravine::catalogue {

struct WeeklyCounts {
  std::string week;  // the week key the counts belong to
  int64_t streams = 0;
  int64_t saves = 0;
  int64_t playlist_adds = 0;
  int64_t shares = 0;
  int64_t score = 0;
  std::map<std::string, int64_t> by_country;

  // The counts of `week` stored in `fields` (a song's `chartMetrics` or a weekly record);
  // zero counts when `fields` is null or holds another week's counts.
  static WeeklyCounts Read(const Map* fields, const std::string& week);

  // Counts one interaction from `country`.
  void Add(InteractionType type, const std::string& country);

  // The stored form: `week`, `weeklyScore`, `weeklyStreams`, `weeklySaves`,
  // `weeklyPlaylistAdds`, `weeklyShares` and the map `weeklyByCountry`.
  Map ToMap() const;
};

// What one counted interaction of `type` adds to the score.
int64_t ScoreWeight(InteractionType type);

}  // namespace lyravine::catalogue
