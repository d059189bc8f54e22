/*
 * Computes a top-level playlist's service-owned fields and stores them.
 * RefreshPlaylistDerivedFields reads the playlist and takes its distinct song ids through SongIds.
 * It batch-reads the songs that still exist through ReadSongs and hands them, with the Berlin
 * weeks from ScoreWeeksAt, to DerivePlaylistFields, whose helpers each compute one field. Only the
 * fields whose stored value differs go into an update guarded by the version read, and an aborted
 * commit starts the read over. OnPlaylistWritten, registered by AddPlaylistDerivedFieldsTrigger,
 * runs the refresh after every write that leaves the playlist in place.
 */
#include "catalogue/playlist_derived_fields.h"

#include <cstdint>
#include <map>
#include <set>
#include <utility>

#include "catalogue/berlin_calendar.h"
#include "catalogue/weekly_counts.h"
#include "core/limits.h"
#include "core/map_fields.h"
#include "core/utf8.h"

namespace lyravine::catalogue {
namespace {

// The most entries `coverURLs` receives.
constexpr std::size_t kMaxCovers = 4;
constexpr int64_t kScorePerLike = 10;
constexpr int64_t kSecondMicros = 1'000'000;
// A fixed 604,800 seconds in microseconds; ScoreWeeksAt corrects it where Berlin's offset differs
// between the two instants.
constexpr int64_t kWeekMicros = 7LL * 24 * 60 * 60 * kSecondMicros;

// The distinct user ids in `likedBy`.
int64_t LikerCount(const Map& playlist) {
  const Value* liked_by = FieldIn(playlist, "likedBy");
  if (liked_by == nullptr || !liked_by->is_array()) return 0;
  // Entries that are not strings are ignored and duplicates collapse, so ["u1", "u1", "u2"] counts
  // 2; a missing or non-array `likedBy` counts 0.
  std::set<std::string> likers;
  for (const Value& liker : liked_by->array()) {
    if (liker.is_string()) likers.insert(liker.string());
  }
  return static_cast<int64_t>(likers.size());
}

// The first kMaxCovers distinct, non-empty `coverURL`s in song order: songs with c1, c1, c2, c3,
// c4, c5 give c1 to c4, the repeated c1 taking no slot. The check at the loop's top stops as soon
// as four are held.
Array Covers(const std::vector<const Map*>& songs) {
  Array covers;
  std::set<std::string> seen;
  for (const Map* song : songs) {
    if (covers.size() == kMaxCovers) break;
    std::string cover = TextIn(*song, "coverURL");
    if (cover.empty() || !seen.insert(cover).second) continue;
    covers.emplace_back(std::move(cover));
  }
  return covers;
}

// The dominant lower-cased genre and its share in percent.
std::pair<std::string, double> DominantGenre(const std::vector<const Map*>& songs) {
  // try_emplace keeps the index of a genre's first song while later songs only raise its count;
  // songs without a genre are not tallied.
  std::map<std::string, std::pair<int64_t, std::size_t>> tally;  // genre: count, first index
  for (std::size_t i = 0; i < songs.size(); ++i) {
    const std::string genre = LowerCased(TextIn(*songs[i], "genre"));
    if (genre.empty()) continue;
    auto [entry, added] = tally.try_emplace(genre, 0, i);
    ++entry->second.first;
  }
  std::string dominant;
  int64_t best = 0;
  std::size_t best_first = 0;
  // The map iterates alphabetically, so ties are settled by the first index and not by iteration
  // order. Jazz, Rock, Rock, jazz tally jazz {2, 0} and rock {2, 1}, and jazz wins. Since best
  // starts at 0, the first genre visited always takes the lead.
  for (const auto& [genre, counted] : tally) {
    const auto [count, first] = counted;
    if (count > best || (count == best && first < best_first)) {
      dominant = genre;
      best = count;
      best_first = first;
    }
  }
  if (dominant.empty()) return {"", 0.0};
  // The share is over all songs passed, with a genre or not: R&B, none, R&B gives 2 of 3, about
  // 66.67 percent.
  return {dominant, 100.0 * static_cast<double>(best) / static_cast<double>(songs.size())};
}

// The weekly score read for weeks.current, or for weeks.previous when that is zero; a song without
// a map `chartMetrics` scores 0.
int64_t SongScore(const Map& song, const ScoreWeeks& weeks) {
  const Value* metrics = FieldIn(song, "chartMetrics");
  if (metrics == nullptr || !metrics->is_map()) return 0;
  const int64_t current = WeeklyCounts::Read(&metrics->map(), weeks.current).score;
  return current != 0 ? current : WeeklyCounts::Read(&metrics->map(), weeks.previous).score;
}

// The song ids of `playlist` in list order, each once.
std::vector<std::string> SongIds(const Map& playlist) {
  std::vector<std::string> ids;
  const Value* songs = FieldIn(playlist, "songs");
  if (songs == nullptr || !songs->is_array()) return ids;
  std::set<std::string> seen;
  for (const Value& id : songs->array()) {
    // Empty and non-string ids are dropped, and a repeat keeps its first place: a, gone, b, a
    // gives a, gone, b.
    if (id.is_string() && !id.string().empty() && seen.insert(id.string()).second) {
      ids.push_back(id.string());
    }
  }
  return ids;
}

// The resolved song records of `ids`, in order, skipping ids that name no document.
Result<std::vector<Document>> ReadSongs(docs::Database& database,
                                        const std::vector<std::string>& ids) {
  std::vector<ResourcePath> paths;
  for (const std::string& id : ids) {
    // An id that cannot name a document names no song either.
    Result<ResourcePath> path = ResourcePath::ParseDocument("songs/" + id);
    if (path.ok()) paths.push_back(std::move(path).value());
  }
  std::vector<Document> songs;
  // With no valid id, no read is made.
  if (paths.empty()) return songs;
  LV_ASSIGN_OR_RETURN(std::vector<docs::DocumentRead> reads, database.GetAll(paths));
  for (docs::DocumentRead& read : reads) {
    // Ids whose song does not exist come back without a document and are dropped here. The
    // returned documents own the fields that the caller's song pointers later refer to.
    if (read.document) songs.push_back(std::move(*read.document));
  }
  return songs;
}

Status OnPlaylistWritten(const functions::TriggerEvent& event,
                         functions::FunctionContext& context) {
  // A write that leaves no document, a deletion, has nothing to derive; creations and updates
  // refresh.
  if (!event.after) return Status::Ok();
  return RefreshPlaylistDerivedFields(context.database, event.params.at("playlistId"),
                                      context.clock.Now());
}

}  // namespace

// Example: Monday 2026-03-30 00:30 in Berlin is 22:30 UTC the day before. 168 hours earlier,
// Berlin's offset was 3600 seconds smaller, so week_ago falls on Sunday 23:30 Berlin time, two
// weeks back. Adding the 3600-second shift lands on Monday 00:30, in week 13.
ScoreWeeks ScoreWeeksAt(Timestamp now) {
  // A week back on Berlin's clock: the offset may differ a week earlier (summer time).
  const Timestamp week_ago{now.micros - kWeekMicros};
  const int64_t shift = BerlinUtcOffsetSeconds(now) - BerlinUtcOffsetSeconds(week_ago);
  return {BerlinWeekKey(now), BerlinWeekKey(Timestamp{week_ago.micros + shift * kSecondMicros})};
}

Map DerivePlaylistFields(const Map& playlist, const std::vector<const Map*>& songs,
                         const ScoreWeeks& weeks) {
  // Score example: likedBy u1, u1, u2 and songs scoring 7 in the current week, 5 in the previous
  // and 100 two weeks back give 10 × 2 + 7 + 5 + 0 = 32.
  const int64_t likers = LikerCount(playlist);
  int64_t score = kScorePerLike * likers;
  for (const Map* song : songs) score += SongScore(*song, weeks);
  auto [genre, percentage] = DominantGenre(songs);
  Map derived{{"coverURLs", Covers(songs)},
              {"dominantGenre", std::move(genre)},
              {"genrePercentage", percentage},
              {"playlistScore", score}};
  const Value* name = FieldIn(playlist, "name");
  if (name != nullptr && name->is_string()) derived["name_lower"] = LowerCased(name->string());
  const Value* like_count = FieldIn(playlist, "likeCount");
  // Once `likeCount` holds a number, the like writes own it, and a derived value written over it
  // could undo their increments.
  if (like_count == nullptr || !like_count->is_number()) derived["likeCount"] = likers;
  return derived;
}

Status RefreshPlaylistDerivedFields(docs::Database& database, std::string_view playlist_id,
                                    Timestamp now) {
  // An id that cannot form a document path is returned as the parse error.
  LV_ASSIGN_OR_RETURN(ResourcePath path,
                      ResourcePath::ParseDocument("playlists/" + std::string(playlist_id)));
  // Computed once, so every attempt scores against the same pair of weeks.
  const ScoreWeeks weeks = ScoreWeeksAt(now);
  for (int attempt = 0; attempt < limits::kMaxServiceCommitAttempts; ++attempt) {
    LV_ASSIGN_OR_RETURN(docs::DocumentRead read, database.Get(path));
    // An absent playlist is not recreated.
    if (!read.document) return Status::Ok();
    const Map& playlist = read.document->fields;
    LV_ASSIGN_OR_RETURN(std::vector<Document> songs, ReadSongs(database, SongIds(playlist)));
    std::vector<const Map*> song_fields;
    song_fields.reserve(songs.size());
    for (const Document& song : songs) song_fields.push_back(&song.fields);
    docs::Write update;
    update.kind = docs::Write::Kind::kUpdate;
    update.path = path;
    // Only values that differ from the stored ones are written, so the trigger run caused by this
    // write finds nothing to change and commits nothing.
    for (auto& [field, value] : DerivePlaylistFields(playlist, song_fields, weeks)) {
      const Value* stored = FieldIn(playlist, field);
      if (stored == nullptr || *stored != value) {
        update.updates.emplace_back(FieldPath({field}), std::move(value));
      }
    }
    if (update.updates.empty()) return Status::Ok();
    // The commit holds only while the playlist is at the version read. An aborted commit loops to
    // read the newer version, keeping a concurrent like or added song.
    update.precondition.version = read.version;
    Result<docs::CommitResult> committed = database.Commit({std::move(update)});
    if (committed.ok()) return Status::Ok();
    // Deleted meanwhile: nothing left to derive.
    if (committed.status().code() == Code::kNotFound) return Status::Ok();
    // Any other failure ends the refresh at once.
    if (committed.status().code() != Code::kAborted) return committed.status();
  }
  // Reached after kMaxServiceCommitAttempts aborted commits.
  return Status(Code::kAborted, path.ToString() + " kept changing; derived fields not written");
}

Status AddPlaylistDerivedFieldsTrigger(functions::TriggerDispatcher& triggers) {
  // The placeholder name must match the params key that OnPlaylistWritten reads.
  return triggers.Add("playlistDerivedFields", "playlists/{playlistId}", OnPlaylistWritten);
}

}  // namespace lyravine::catalogue
