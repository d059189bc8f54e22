// The weekly charts computed from one week's song records; pure, so that the same records
// always give the same charts. A chart ranks by its score, highest first, ties by id, and keeps
// at most kRankingLength entries with a positive score:
//
// - GLOBAL: score = streams + 2·shares + 3·saves + 4·playlistAdds over all countries;
// - continents (EU, NA, SA, ASIA, AF, OC) and countries: the same score over the region's
//   counts only (continents.h). No country chart takes a code that is also a chart type (EU,
//   NA, SA, AF, OC): those regions' counts go to their continent only;
// - TRENDING: songs with a score of at least kTrendingMinScore whose score rose over the week
//   before; score = this week's score − previousScore, previousScore = last week's score (0 for
//   a song without one);
// - HOTTEST: what listeners keep and pass on rather than play: score = 2·shares + 3·saves +
//   4·playlistAdds;
// - GENRE_<key> (catalogue/genre_chart_key.h): the GLOBAL score among the genre's songs, and in
//   the artist chart the sum of each artist's songs of that genre.
//
// Song entries hold songId, artistId, score and the four counts (the region's for regional
// charts); artist entries artistId, score and the four counts. A commit takes at most 500
// writes, so the charts come in a fixed priority (GLOBAL, TRENDING, HOTTEST, the continents,
// the genres by key, then the countries by their week's total score, ties by code) and the
// list ends where `max_documents` is reached.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "catalogue/weekly_counts.h"
#include "core/value.h"

namespace lyravine::charts {

inline constexpr std::size_t kRankingLength = 100;
inline constexpr int64_t kTrendingMinScore = 10;
// The best artists of the week, in order, from which the job features the first one whose user
// record is an artist's.
inline constexpr std::size_t kFeaturedCandidates = 10;

// One song's record of the week.
struct SongWeek {
  std::string song_id;
  std::string artist_id;
  std::string genre;  // empty when the song has none
  catalogue::WeeklyCounts counts;
};

enum class ChartFamily {
  kSong,    // charts/weekly/{week}/{type}
  kArtist,  // artistCharts/weekly/{week}/{type}
};

struct ChartDocument {
  ChartFamily family = ChartFamily::kSong;
  std::string type;
  Array ranking;
};

struct WeeklyCharts {
  std::vector<ChartDocument> documents;  // in priority order, none with an empty ranking
  std::vector<std::string> top_artists;  // at most kFeaturedCandidates, best first
};

int64_t ChartScore(const catalogue::CountryCounts& counts);
int64_t HottestScore(const catalogue::CountryCounts& counts);
// The four counts of all countries together.
catalogue::CountryCounts TotalCounts(const catalogue::WeeklyCounts& counts);

// `previous_scores`: each song's ChartScore of the week before. At most `max_documents`
// documents.
WeeklyCharts ComputeCharts(const std::vector<SongWeek>& songs,
                           const std::map<std::string, int64_t>& previous_scores,
                           std::size_t max_documents);

}  // namespace lyravine::charts
