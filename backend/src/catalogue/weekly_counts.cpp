/*
 * Reads, updates and writes back a song's interaction counts for one chart week. Read takes the
 * stored map only when its `week` field equals the requested week; otherwise every count starts at
 * zero. Add counts one interaction in the totals and in its country's breakdown, and adds the
 * interaction's ScoreWeight to both the score and the country's `weeklyByCountry` entry. ToMap and
 * ToWeeklyRecord store the counts under the same field names Read takes them from, so a Read, Add,
 * ToMap cycle round-trips.
 */
#include "catalogue/weekly_counts.h"

namespace lyravine::catalogue {
namespace {

int64_t Count(const Map& fields, std::string_view name) {
  const auto found = fields.find(name);
  // A missing or non-numeric field reads as zero, so a damaged record counts as no interactions
  // rather than failing the read.
  if (found == fields.end() || !found->second.is_number()) return 0;
  return static_cast<int64_t>(found->second.number());
}

CountryCounts ReadCountryCounts(const Map& fields) {
  return CountryCounts{.streams = Count(fields, "streams"),
                       .saves = Count(fields, "saves"),
                       .playlist_adds = Count(fields, "playlistAdds"),
                       .shares = Count(fields, "shares")};
}

}  // namespace

int64_t ScoreWeight(InteractionType type) {
  switch (type) {
    case InteractionType::kStream:
      return 1;
    case InteractionType::kShare:
      return 2;
    case InteractionType::kSave:
      return 3;
    case InteractionType::kPlaylist:
      return 4;
  }
  // Reached only for a value outside the four enumerators, which adds nothing to the score.
  return 0;
}

WeeklyCounts WeeklyCounts::Read(const Map* fields, const std::string& week) {
  WeeklyCounts counts;
  counts.week = week;
  if (fields == nullptr) return counts;
  const Map& map = *fields;
  const auto stored_week = map.find("week");
  // Counts of another week are dropped, so the first interaction of a new week starts from zero
  // instead of adding to last week's totals.
  if (stored_week == map.end() || stored_week->second != Value(week)) return counts;
  counts.streams = Count(map, "weeklyStreams");
  counts.saves = Count(map, "weeklySaves");
  counts.playlist_adds = Count(map, "weeklyPlaylistAdds");
  counts.shares = Count(map, "weeklyShares");
  counts.score = Count(map, "weeklyScore");
  const auto countries = map.find("weeklyByCountry");
  if (countries != map.end() && countries->second.is_map()) {
    for (const auto& [country, value] : countries->second.map()) {
      // Non-numeric country entries are skipped and get no key.
      if (value.is_number()) counts.by_country[country] = static_cast<int64_t>(value.number());
    }
  }
  const auto breakdown = map.find("weeklyCountryCounts");
  if (breakdown != map.end() && breakdown->second.is_map()) {
    for (const auto& [country, value] : breakdown->second.map()) {
      // Only map entries are read, and inside them a missing or non-numeric count reads as zero,
      // as with Count.
      if (value.is_map()) counts.country_counts[country] = ReadCountryCounts(value.map());
    }
  }
  return counts;
}

void WeeklyCounts::Add(InteractionType type, const std::string& country) {
  // `operator[]` creates the country's breakdown at zero on its first interaction.
  CountryCounts& region = country_counts[country];
  switch (type) {
    case InteractionType::kStream:
      ++streams;
      ++region.streams;
      break;
    case InteractionType::kSave:
      ++saves;
      ++region.saves;
      break;
    case InteractionType::kPlaylist:
      ++playlist_adds;
      ++region.playlist_adds;
      break;
    case InteractionType::kShare:
      ++shares;
      ++region.shares;
      break;
  }
  score += ScoreWeight(type);
  // The country gets the same weight as the score, so Add keeps the country entries summing to the
  // score; for example, a save from DE and a stream from FR give score 4, DE 3 and FR 1.
  by_country[country] += ScoreWeight(type);
}

Map WeeklyCounts::ToMap() const {
  Map countries;
  // `country_counts` is not written here; only ToWeeklyRecord stores it.
  for (const auto& [country, count] : by_country) countries.emplace(country, count);
  return Map{{"week", week},
             {"weeklyScore", score},
             {"weeklyStreams", streams},
             {"weeklySaves", saves},
             {"weeklyPlaylistAdds", playlist_adds},
             {"weeklyShares", shares},
             {"weeklyByCountry", std::move(countries)}};
}

Map WeeklyCounts::ToWeeklyRecord(const std::string& song_id, const std::string& artist_id,
                                 const Value& genre) const {
  Map record = ToMap();
  Map breakdown;
  for (const auto& [country, counts] : country_counts) {
    breakdown.emplace(country, Map{{"streams", counts.streams},
                                   {"saves", counts.saves},
                                   {"playlistAdds", counts.playlist_adds},
                                   {"shares", counts.shares}});
  }
  // ToMap sets none of these four keys, so each emplace adds its field.
  record.emplace("weeklyCountryCounts", std::move(breakdown));
  record.emplace("songId", song_id);
  record.emplace("artistId", artist_id);
  record.emplace("genre", genre);
  return record;
}

}  // namespace lyravine::catalogue
