/*
 * Turns one week's song records into ranked chart documents. Group makes one pass over the songs,
 * scoring each by its total counts. It files entries into the global, trending, hottest,
 * continent, country and genre groups, and sums per-artist scores along the way. ComputeCharts
 * then ranks each group with Top and hands the rankings to a ChartList in priority order; the list
 * drops empty rankings and accepts nothing once `max_documents` is reached. Entries keep pointers
 * and string_views into the `songs` vector, so that vector must stay alive and unchanged until the
 * rankings are built.
 */
#include "charts/chart_formulas.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "catalogue/genre_chart_key.h"
#include "charts/continents.h"
#include "core/resource_path.h"

namespace lyravine::charts {
namespace {

using catalogue::CountryCounts;

struct SongEntry {
  // Points into the `songs` vector given to ComputeCharts.
  const SongWeek* song = nullptr;
  CountryCounts counts;
  // The value the chart ranks by: the region's ChartScore, the rise over last week for TRENDING,
  // or HottestScore for HOTTEST.
  int64_t score = 0;
  int64_t previous_score = 0;
};

struct ArtistEntry {
  // Views an artist id held by a SongWeek, so it lives only as long as the songs do.
  std::string_view artist_id;
  CountryCounts counts;
  int64_t score = 0;
};

void AddTo(CountryCounts& into, const CountryCounts& counts) {
  into.streams += counts.streams;
  into.saves += counts.saves;
  into.playlist_adds += counts.playlist_adds;
  into.shares += counts.shares;
}

std::string_view IdOf(const SongEntry& entry) { return entry.song->song_id; }
std::string_view IdOf(const ArtistEntry& entry) { return entry.artist_id; }

// The best kRankingLength entries with a positive score, best first, ties by id.
template <typename Entry>
std::vector<Entry> Top(std::vector<Entry> entries) {
  // Non-positive scores are removed before ranking, so they never fill a slot even when fewer than
  // kRankingLength entries remain.
  std::erase_if(entries, [](const Entry& entry) { return entry.score <= 0; });
  const auto better = [](const Entry& a, const Entry& b) {
    // Equal scores fall back to the id, so the result does not depend on input order; for example,
    // songs "a" and "b" both at 7 rank "a" first.
    return a.score != b.score ? a.score > b.score : IdOf(a) < IdOf(b);
  };
  const std::size_t kept = std::min(entries.size(), kRankingLength);
  // Only the first `kept` positions are ordered, which is cheaper than a full sort when there are
  // far more entries than kRankingLength.
  std::partial_sort(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(kept),
                    entries.end(), better);
  entries.resize(kept);
  return entries;
}

void PutCounts(Map& entry, const CountryCounts& counts) {
  entry.emplace("streams", counts.streams);
  entry.emplace("saves", counts.saves);
  entry.emplace("playlistAdds", counts.playlist_adds);
  entry.emplace("shares", counts.shares);
}

Array SongRanking(std::vector<SongEntry> entries, bool with_previous_score) {
  Array ranking;
  for (const SongEntry& entry : Top(std::move(entries))) {
    Map fields{{"songId", entry.song->song_id},
               {"artistId", entry.song->artist_id},
               {"score", entry.score}};
    PutCounts(fields, entry.counts);
    // Only TRENDING entries carry previousScore.
    if (with_previous_score) fields.emplace("previousScore", entry.previous_score);
    ranking.emplace_back(std::move(fields));
  }
  return ranking;
}

Array ArtistRanking(const std::map<std::string_view, CountryCounts>& artists) {
  std::vector<ArtistEntry> entries;
  entries.reserve(artists.size());
  for (const auto& [artist, counts] : artists) {
    // Scored from the artist's summed counts; since ChartScore is linear, this equals the sum of
    // the artist's song scores in the genre.
    entries.push_back({artist, counts, ChartScore(counts)});
  }
  Array ranking;
  for (const ArtistEntry& entry : Top(std::move(entries))) {
    Map fields{{"artistId", std::string(entry.artist_id)}, {"score", entry.score}};
    PutCounts(fields, entry.counts);
    ranking.emplace_back(std::move(fields));
  }
  return ranking;
}

SongEntry Scored(const SongWeek& song, const CountryCounts& counts) {
  return SongEntry{.song = &song, .counts = counts, .score = ChartScore(counts)};
}

// A country that gets a chart of its own: two letters that no other chart type uses.
bool HasCountryChart(std::string_view country) {
  if (country.size() != 2) return false;
  return std::find(kContinents.begin(), kContinents.end(), country) == kContinents.end();
}

// The genre chart id of a song, or empty when its genre makes none.
std::string GenreKeyOf(const SongWeek& song) {
  if (song.genre.empty()) return {};
  std::string key = catalogue::GenreChartKey(song.genre);
  // A key with nothing after the prefix, or one that fails ValidateId and so cannot name a chart
  // document, gives the song no genre chart.
  if (key == "GENRE_" || !ValidateId(key).ok()) return {};
  return key;
}

// Every song sorted into the groups its charts rank.
struct Groups {
  std::vector<SongEntry> global;
  std::vector<SongEntry> trending;
  std::vector<SongEntry> hottest;
  std::array<std::vector<SongEntry>, kContinents.size()> continents;
  // `std::less<>` allows lookup by string_view, as ComputeCharts does with the codes from
  // CountriesByActivity.
  std::map<std::string, std::vector<SongEntry>, std::less<>> countries;
  // Sum of each country's positive song scores; it sets the order in which country charts are
  // added.
  std::map<std::string, int64_t, std::less<>> country_activity;
  std::map<std::string, std::vector<SongEntry>> genres;
  std::map<std::string, std::map<std::string_view, CountryCounts>> genre_artists;
  // Keyed by views of each song's artist_id; each artist's total scores are summed to choose the
  // featured candidates.
  std::map<std::string_view, int64_t> artist_scores;
};

void AddRegions(const SongWeek& song, Groups& groups) {
  // One accumulator per continent, so a song enters each continent's chart once, with its counts
  // summed over that continent's countries.
  std::array<CountryCounts, kContinents.size()> by_continent{};
  for (const auto& [country, counts] : song.counts.country_counts) {
    if (const std::optional<std::string_view> continent = ContinentOf(country)) {
      const auto at = std::find(kContinents.begin(), kContinents.end(), *continent);
      AddTo(by_continent[static_cast<std::size_t>(at - kContinents.begin())], counts);
    }
    // A country that ContinentOf does not place gets no chart, and neither does a code that names
    // a continent; the latter's counts still reach that continent above.
    if (!HasCountryChart(country) || !ContinentOf(country).has_value()) continue;
    SongEntry entry = Scored(song, counts);
    // A country where the song scored nothing adds neither an entry nor activity.
    if (entry.score <= 0) continue;
    groups.country_activity[country] += entry.score;
    groups.countries[country].push_back(entry);
  }
  for (std::size_t i = 0; i < kContinents.size(); ++i) {
    if (ChartScore(by_continent[i]) > 0) {
      groups.continents[i].push_back(Scored(song, by_continent[i]));
    }
  }
}

Groups Group(const std::vector<SongWeek>& songs,
             const std::map<std::string, int64_t>& previous_scores) {
  Groups groups;
  groups.global.reserve(songs.size());
  for (const SongWeek& song : songs) {
    const CountryCounts total = TotalCounts(song.counts);
    SongEntry entry = Scored(song, total);
    // A song without a positive total is left out of every group, regional and HOTTEST included.
    if (entry.score <= 0) continue;
    groups.global.push_back(entry);
    groups.artist_scores[song.artist_id] += entry.score;
    const auto previous = previous_scores.find(song.song_id);
    const int64_t previous_score = previous == previous_scores.end() ? 0 : previous->second;
    // For example, 25 this week after 15 last week enters TRENDING with score 10; a score of 9, or
    // one no higher than last week's, does not trend.
    if (entry.score >= kTrendingMinScore && entry.score > previous_score) {
      groups.trending.push_back({.song = &song,
                                 .counts = total,
                                 .score = entry.score - previous_score,
                                 .previous_score = previous_score});
    }
    // Added even when HottestScore is zero, since only streams were counted; Top drops such
    // entries.
    groups.hottest.push_back({.song = &song, .counts = total, .score = HottestScore(total)});
    AddRegions(song, groups);
    if (const std::string key = GenreKeyOf(song); !key.empty()) {
      groups.genres[key].push_back(entry);
      // The artist's counts within the genre are summed here and scored only in ArtistRanking.
      AddTo(groups.genre_artists[key][song.artist_id], total);
    }
  }
  return groups;
}

std::vector<std::string> TopArtists(const std::map<std::string_view, int64_t>& scores) {
  std::vector<std::pair<std::string_view, int64_t>> artists(scores.begin(), scores.end());
  const std::size_t kept = std::min(artists.size(), kFeaturedCandidates);
  std::partial_sort(artists.begin(), artists.begin() + static_cast<std::ptrdiff_t>(kept),
                    artists.end(), [](const auto& a, const auto& b) {
                      // Equal scores fall back to the artist id.
                      return a.second != b.second ? a.second > b.second : a.first < b.first;
                    });
  std::vector<std::string> top;
  for (std::size_t i = 0; i < kept; ++i) top.emplace_back(artists[i].first);
  return top;
}

// Countries by their week's total score, highest first, ties by code.
std::vector<std::string_view> CountriesByActivity(const Groups& groups) {
  std::vector<std::pair<std::string_view, int64_t>> countries(groups.country_activity.begin(),
                                                              groups.country_activity.end());
  // The map is already ordered by code, so a stable sort by score keeps equal scores in code
  // order.
  std::stable_sort(countries.begin(), countries.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<std::string_view> codes;
  codes.reserve(countries.size());
  for (const auto& [code, activity] : countries) codes.push_back(code);
  return codes;
}

class ChartList {
 public:
  explicit ChartList(std::size_t max_documents) : max_documents_(max_documents) {}

  std::size_t room() const {
    // Guards the unsigned subtraction, for example when `max_documents_` is 0.
    return max_documents_ > documents_.size() ? max_documents_ - documents_.size() : 0;
  }
  void Add(ChartFamily family, std::string type, Array ranking) {
    // An empty ranking takes no slot, so the slot stays free for the next chart.
    if (room() == 0 || ranking.empty()) return;
    documents_.push_back({family, std::move(type), std::move(ranking)});
  }
  // Leaves `documents_` moved-from, so Take is meant to be called once.
  std::vector<ChartDocument> Take() { return std::move(documents_); }

 private:
  std::size_t max_documents_;
  std::vector<ChartDocument> documents_;
};

}  // namespace

int64_t ChartScore(const CountryCounts& counts) {
  // For example, 10 streams, 1 share, 2 saves and 1 playlist addition score 10 + 2 + 6 + 4 = 22.
  return counts.streams + 2 * counts.shares + 3 * counts.saves + 4 * counts.playlist_adds;
}

int64_t HottestScore(const CountryCounts& counts) {
  // Streams count nothing here, so a song that was only played scores 0 and never ranks HOTTEST.
  return 2 * counts.shares + 3 * counts.saves + 4 * counts.playlist_adds;
}

CountryCounts TotalCounts(const catalogue::WeeklyCounts& counts) {
  return CountryCounts{.streams = counts.streams,
                       .saves = counts.saves,
                       .playlist_adds = counts.playlist_adds,
                       .shares = counts.shares};
}

WeeklyCharts ComputeCharts(const std::vector<SongWeek>& songs,
                           const std::map<std::string, int64_t>& previous_scores,
                           std::size_t max_documents) {
  Groups groups = Group(songs, previous_scores);
  ChartList charts(max_documents);
  // The call order is the priority: once room runs out, every later chart is dropped.
  charts.Add(ChartFamily::kSong, "GLOBAL", SongRanking(std::move(groups.global), false));
  charts.Add(ChartFamily::kSong, "TRENDING", SongRanking(std::move(groups.trending), true));
  charts.Add(ChartFamily::kSong, "HOTTEST", SongRanking(std::move(groups.hottest), false));
  for (std::size_t i = 0; i < kContinents.size(); ++i) {
    charts.Add(ChartFamily::kSong, std::string(kContinents[i]),
               SongRanking(std::move(groups.continents[i]), false));
  }
  // A genre's song and artist charts go together or not at all.
  for (auto& [key, entries] : groups.genres) {
    // The loop stops at the first genre without two free slots, so that genre and all later ones
    // in key order get no charts.
    if (charts.room() < 2) break;
    charts.Add(ChartFamily::kSong, key, SongRanking(std::move(entries), false));
    charts.Add(ChartFamily::kArtist, key, ArtistRanking(groups.genre_artists[key]));
  }
  for (const std::string_view country : CountriesByActivity(groups)) {
    if (charts.room() == 0) break;
    // Every country with activity was also given entries in the same step, so this lookup finds
    // it.
    const auto entries = groups.countries.find(country);
    charts.Add(ChartFamily::kSong, std::string(country), SongRanking(entries->second, false));
  }
  // top_artists comes from every scored song, however many charts fit.
  return WeeklyCharts{.documents = charts.Take(), .top_artists = TopArtists(groups.artist_scores)};
}

}  // namespace lyravine::charts
