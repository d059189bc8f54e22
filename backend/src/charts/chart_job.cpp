/*
 * Computes and publishes a week's charts in two steps. PrepareWeeklyCharts reads the chart index,
 * the previous week's song records and the scores of the week before that. It computes the charts
 * within one commit's write budget and, for the newest week, picks a featured artist and plans the
 * `isHottestArtist` changes. PublishWeeklyCharts commits the chart documents, the index and the
 * marks together, and the index write holds only against the version read during preparation.
 * RunDueCharts picks the due week from the clock and does nothing when the index already covers
 * it.
 */
#include "charts/chart_job.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "catalogue/berlin_calendar.h"
#include "charts/chart_formulas.h"
#include "charts/chart_week.h"
#include "core/clock.h"
#include "core/limits.h"
#include "core/map_fields.h"
#include "query/query.h"

namespace lyravine::charts {
namespace {

constexpr char kIndexPath[] = "charts/weekly/meta/info";
// Chart documents per commit; the rest of the commit's 500 writes is the index and the marks.
constexpr std::size_t kMaxChartDocuments = 450;

// The index's latestWeek, or empty when it has none that is a week key.
std::string LatestWeekOf(const docs::DocumentRead& index) {
  if (!index.document) return {};
  std::string latest = TextIn(index.document->fields, "latestWeek");
  return CheckWeekKey(latest).ok() ? latest : std::string();
}

Result<std::vector<Document>> WeekRecords(docs::Database& database, const std::string& week) {
  LV_ASSIGN_OR_RETURN(ResourcePath records,
                      ResourcePath::ParseCollection("chartWeeks/" + week + "/songs"));
  return database.List(records);
}

// The songs of `week` with an artist; records of another week count nothing.
Result<std::vector<SongWeek>> ReadSongWeeks(docs::Database& database, const std::string& week) {
  LV_ASSIGN_OR_RETURN(std::vector<Document> records, WeekRecords(database, week));
  std::vector<SongWeek> songs;
  songs.reserve(records.size());
  for (Document& record : records) {
    std::string artist = TextIn(record.fields, "artistId");
    if (artist.empty()) continue;
    songs.push_back(SongWeek{.song_id = record.path.id(),
                             .artist_id = std::move(artist),
                             .genre = TextIn(record.fields, "genre"),
                             .counts = catalogue::WeeklyCounts::Read(&record.fields, week)});
  }
  return songs;
}

Result<std::map<std::string, int64_t>> ReadScores(docs::Database& database,
                                                  const std::string& week) {
  LV_ASSIGN_OR_RETURN(std::vector<Document> records, WeekRecords(database, week));
  std::map<std::string, int64_t> scores;
  for (const Document& record : records) {
    const int64_t score =
        ChartScore(TotalCounts(catalogue::WeeklyCounts::Read(&record.fields, week)));
    if (score > 0) scores.emplace(record.path.id(), score);
  }
  return scores;
}

bool AnythingCounted(const std::vector<SongWeek>& songs) {
  for (const SongWeek& song : songs) {
    if (ChartScore(TotalCounts(song.counts)) > 0) return true;
  }
  return false;
}

// Who has the mark now.
Result<std::vector<ResourcePath>> MarkedArtists(docs::Database& database) {
  query::Query marked;
  LV_ASSIGN_OR_RETURN(marked.collection, ResourcePath::ParseCollection("users"));
  marked.filters.push_back({FieldPath({"isHottestArtist"}), query::Operator::kEqual, Value(true)});
  LV_ASSIGN_OR_RETURN(std::vector<Document> users, database.RunQuery(marked));
  std::vector<ResourcePath> paths;
  paths.reserve(users.size());
  for (const Document& user : users) paths.push_back(user.path);
  return paths;
}

// The first of `candidates` whose user record is an artist's; none when no such record exists.
Result<std::optional<ResourcePath>> FeaturedArtist(docs::Database& database,
                                                   const std::vector<std::string>& candidates) {
  std::vector<ResourcePath> paths;
  for (const std::string& artist : candidates) {
    Result<ResourcePath> path = ResourcePath::ParseDocument("users/" + artist);
    if (path.ok()) paths.push_back(*std::move(path));
  }
  if (paths.empty()) return std::optional<ResourcePath>();
  LV_ASSIGN_OR_RETURN(std::vector<docs::DocumentRead> users, database.GetAll(paths));
  for (const docs::DocumentRead& user : users) {
    if (!user.document) continue;
    const Value* is_artist = FieldIn(user.document->fields, "isArtist");
    if (is_artist != nullptr && *is_artist == Value(true)) return std::optional(user.path);
  }
  return std::optional<ResourcePath>();
}

docs::Write MarkWrite(const ResourcePath& user, bool hottest) {
  docs::Write write;
  write.kind = docs::Write::Kind::kUpdate;
  write.path = user;
  write.updates.emplace_back(FieldPath({"isHottestArtist"}), Value(hottest));
  return write;
}

docs::Write SetWrite(ResourcePath path, Map fields) {
  docs::Write write;
  write.path = std::move(path);
  write.fields = std::move(fields);
  return write;
}

Result<ResourcePath> ChartPath(const std::string& week, const ChartDocument& chart) {
  const std::string family = chart.family == ChartFamily::kSong ? "charts" : "artistCharts";
  return ResourcePath::ParseDocument(family + "/weekly/" + week + "/" + chart.type);
}

}  // namespace

Result<PreparedCharts> PrepareWeeklyCharts(docs::Database& database, const std::string& week) {
  LV_RETURN_IF_ERROR(CheckWeekKey(week));
  // The charts of `week` rank the interactions of the week before it, so that is the week whose
  // records are read.
  LV_ASSIGN_OR_RETURN(const std::string counted_week, PreviousWeekKey(week));
  LV_ASSIGN_OR_RETURN(ResourcePath index_path, ResourcePath::ParseDocument(kIndexPath));
  LV_ASSIGN_OR_RETURN(const docs::DocumentRead index, database.Get(index_path));
  PreparedCharts prepared{.run = {.week = week, .latest_week = LatestWeekOf(index)}};
  ChartRun& run = prepared.run;

  LV_ASSIGN_OR_RETURN(const std::vector<SongWeek> songs, ReadSongWeeks(database, counted_week));
  // With nothing counted, `writes` stays empty, so Publish commits nothing and `latest_week` keeps
  // the value read.
  if (!AnythingCounted(songs)) return prepared;
  std::map<std::string, int64_t> previous_scores;
  // When no earlier key can be made, every previous score stays zero.
  if (Result<std::string> before = PreviousWeekKey(counted_week); before.ok()) {
    LV_ASSIGN_OR_RETURN(previous_scores, ReadScores(database, *before));
  }

  // Only the newest week moves the index and the featured artist. The charts keep a fixed
  // share of the commit, so that the same week gives the same charts whoever had the mark.
  const bool newest = run.latest_week.empty() || week >= run.latest_week;
  std::vector<ResourcePath> marked;
  if (newest) {
    LV_ASSIGN_OR_RETURN(marked, MarkedArtists(database));
  }
  // One unmark per currently marked user plus one mark for the featured artist is the most mark
  // writes this run can make.
  const std::size_t most_marks = marked.size() + 1;
  const std::size_t room =
      std::min(kMaxChartDocuments, limits::kMaxWritesPerCommit - 1 -
                                       std::min(most_marks, limits::kMaxWritesPerCommit - 1));
  WeeklyCharts charts = ComputeCharts(songs, previous_scores, room);
  std::vector<docs::Write> marks;
  if (newest) {
    LV_ASSIGN_OR_RETURN(std::optional<ResourcePath> featured,
                        FeaturedArtist(database, charts.top_artists));
    for (const ResourcePath& user : marked) {
      // The featured artist is skipped here and marked once below, so no user gets two writes in
      // the commit.
      if (user != featured) marks.push_back(MarkWrite(user, false));
    }
    if (featured) {
      marks.push_back(MarkWrite(*featured, true));
      run.featured_artist = featured->id();
    }
    // Set even when no artist is featured, so the index moves on to this week.
    run.latest_week = week;
  }

  std::vector<docs::Write>& writes = prepared.writes;
  writes.reserve(charts.documents.size() + 1 + marks.size());
  for (ChartDocument& chart : charts.documents) {
    LV_ASSIGN_OR_RETURN(ResourcePath path, ChartPath(week, chart));
    writes.push_back(SetWrite(std::move(path), Map{{"ranking", std::move(chart.ranking)}}));
  }
  // Counted before the index and marks are appended, so it is the number of chart documents.
  run.charts = writes.size();
  docs::Write index_write = SetWrite(index_path, Map{{"latestWeek", run.latest_week}});
  // Holding the index to the version read means a run that moved it meanwhile aborts this commit;
  // for an older week, `latestWeek` is written back unchanged.
  index_write.precondition.version = index.version;
  writes.push_back(std::move(index_write));
  for (docs::Write& mark : marks) writes.push_back(std::move(mark));
  return prepared;
}

Result<ChartRun> PublishWeeklyCharts(docs::Database& database, PreparedCharts prepared) {
  ChartRun run = std::move(prepared.run);
  // No writes means nothing was counted, and `published` stays false.
  if (prepared.writes.empty()) return run;
  Result<docs::CommitResult> committed = database.Commit(std::move(prepared.writes));
  if (!committed.ok()) {
    if (committed.status().code() == Code::kAborted) {
      return Status(Code::kAborted, "another chart run changed " + std::string(kIndexPath) +
                                        " while week " + run.week +
                                        " was computed; this run gives up");
    }
    return committed.status();
  }
  run.published = true;
  return run;
}

Result<ChartRun> ComputeWeeklyCharts(docs::Database& database, const std::string& week) {
  LV_ASSIGN_OR_RETURN(PreparedCharts prepared, PrepareWeeklyCharts(database, week));
  return PublishWeeklyCharts(database, std::move(prepared));
}

std::string DueChartWeek(Timestamp now) {
  // `now` is moved back by kSettleMinutes before the week key is taken, so for that long after a
  // week boundary the earlier week is still the one due.
  return catalogue::BerlinWeekKey(Timestamp{now.micros - kSettleMinutes * kMicrosPerMinute});
}

Result<ChartRun> RunDueCharts(docs::Database& database, Timestamp now) {
  const std::string due = DueChartWeek(now);
  LV_ASSIGN_OR_RETURN(ResourcePath index_path, ResourcePath::ParseDocument(kIndexPath));
  LV_ASSIGN_OR_RETURN(const docs::DocumentRead index, database.Get(index_path));
  const std::string latest = LatestWeekOf(index);
  // An index already at or past the due week means nothing is read or written, and the run reports
  // `published` as false.
  if (!latest.empty() && latest >= due) return ChartRun{.week = due, .latest_week = latest};
  return ComputeWeeklyCharts(database, due);
}

}  // namespace lyravine::charts
