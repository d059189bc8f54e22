// A song's counts for one chart week, as the song's `chartMetrics` and the service's weekly
// record keep them. Every counted interaction adds its weight to `weeklyScore` and to the
// entry of its country in `weeklyByCountry`, so the country entries add up to the score:
// stream 1, share 2, save 3, playlist addition 4. The weekly record also keeps each
// country's four counts in `weeklyCountryCounts`, from which regional charts explain their
// ranks; the song's `chartMetrics` leaves them out.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "catalogue/interaction_report.h"
#include "core/value.h"

namespace lyravine::catalogue {

// One country's counted interactions of a week.
struct CountryCounts {
  int64_t streams = 0;
  int64_t saves = 0;
  int64_t playlist_adds = 0;
  int64_t shares = 0;

  friend bool operator==(const CountryCounts&, const CountryCounts&) = default;
};

struct WeeklyCounts {
  std::string week;  // the week key the counts belong to
  int64_t streams = 0;
  int64_t saves = 0;
  int64_t playlist_adds = 0;
  int64_t shares = 0;
  int64_t score = 0;
  std::map<std::string, int64_t> by_country;
  std::map<std::string, CountryCounts> country_counts;

  // The counts of `week` stored in `fields` (a song's `chartMetrics` or a weekly record);
  // zero counts when `fields` is null or holds another week's counts.
  static WeeklyCounts Read(const Map* fields, const std::string& week);

  // Counts one interaction from `country`.
  void Add(InteractionType type, const std::string& country);

  // The stored form: `week`, `weeklyScore`, `weeklyStreams`, `weeklySaves`,
  // `weeklyPlaylistAdds`, `weeklyShares` and the map `weeklyByCountry`.
  Map ToMap() const;

  // The weekly record `chartWeeks/{week}/songs/{songId}`: ToMap, `weeklyCountryCounts` (each
  // country to {streams, saves, playlistAdds, shares}), `songId`, `artistId` and `genre` (the
  // song's, null when it has none), so that the chart job reads nothing else.
  Map ToWeeklyRecord(const std::string& song_id, const std::string& artist_id,
                     const Value& genre) const;
};

// What one counted interaction of `type` adds to the score.
int64_t ScoreWeight(InteractionType type);

}  // namespace lyravine::catalogue
