/*
 * Handles one interaction report as a read, decide, write cycle: ReadState loads the song, the
 * caller's mark, the song's week record and the caller's support record; Counts and
 * CallerHoldsSong decide whether the report counts; NextMark and CountingWrites build three writes
 * committed together, each carrying the version that was read. If another writer changed one of
 * them first, the commit aborts and TrackSongInteraction reads again and retries, up to a fixed
 * number of attempts. Reports that do not count return {"counted": false} without writing
 * anything.
 */
#include "catalogue/interaction_tracking.h"

#include <optional>
#include <string>
#include <vector>

#include "catalogue/berlin_calendar.h"
#include "catalogue/interaction_report.h"
#include "catalogue/listener_holdings.h"
#include "catalogue/weekly_counts.h"
#include "core/clock.h"
#include "core/limits.h"

namespace lyravine::catalogue {
namespace {

// What the counting decision reads, with the versions its commit is conditioned on.
struct Reads {
  docs::DocumentRead song;
  docs::DocumentRead mark;
  docs::DocumentRead week_record;
  // Only whether the support document exists matters; its fields are never read, and it carries no
  // version into the commit.
  bool supports_artist = false;
};

const Value* FieldOf(const docs::DocumentRead& read, std::string_view name) {
  if (!read.document) return nullptr;
  const auto found = read.document->fields.find(name);
  return found == read.document->fields.end() ? nullptr : &found->second;
}

bool FieldIs(const docs::DocumentRead& read, std::string_view name, const std::string& text) {
  const Value* value = FieldOf(read, name);
  return value != nullptr && value->is_string() && value->string() == text;
}

Result<Reads> ReadState(docs::Database& database, const std::string& uid,
                        const InteractionReport& report, const std::string& week) {
  Reads reads;
  LV_ASSIGN_OR_RETURN(ResourcePath song_path,
                      ResourcePath::ParseDocument("songs/" + report.song_id));
  LV_ASSIGN_OR_RETURN(reads.song, database.Get(song_path));
  // A missing song, or an artistId other than the stored artistID, ends the call before any other
  // read.
  if (!reads.song.document) return InvalidArgument("songId: no song \"" + report.song_id + "\"");
  if (!FieldIs(reads.song, "artistID", report.artist_id)) {
    return InvalidArgument("artistId: not the artistID of song \"" + report.song_id + "\"");
  }
  LV_ASSIGN_OR_RETURN(
      ResourcePath mark_path,
      ResourcePath::ParseDocument("interactionMarks/" + uid + "/songs/" + report.song_id));
  LV_ASSIGN_OR_RETURN(
      ResourcePath week_path,
      ResourcePath::ParseDocument("chartWeeks/" + week + "/songs/" + report.song_id));
  LV_ASSIGN_OR_RETURN(ResourcePath support_path,
                      ResourcePath::ParseDocument("users/" + uid + "/fan_of/" + report.artist_id));
  LV_ASSIGN_OR_RETURN(std::vector<docs::DocumentRead> rest,
                      database.GetAll({mark_path, week_path, support_path}));
  // GetAll results are taken by position, in the order the three paths were passed.
  reads.mark = std::move(rest[0]);
  reads.week_record = std::move(rest[1]);
  reads.supports_artist = rest[2].document.has_value();
  return reads;
}

// Whether the interaction counts against the caller's mark for this song.
bool Counts(const InteractionReport& report, const std::string& uid, const Reads& reads,
            Timestamp now, const std::string& week, const std::string& day) {
  switch (report.type) {
    case InteractionType::kStream: {
      const bool full_access = uid == report.artist_id || reads.supports_artist;
      // Access is checked before the seconds, so a listener without support is refused even at 40
      // seconds; parsing has already made playSeconds present for streams.
      if (!full_access || report.play_seconds.value_or(0) < limits::kCountedStreamSeconds) {
        return false;
      }
      const Value* last = FieldOf(reads.mark, "lastStreamAt");
      // With no mark, or no timestamp stored in lastStreamAt, the stream counts; otherwise the gap
      // must reach the repeat window, so in the tests a stream 29 minutes after a counted one is
      // refused and one at 30 minutes counts.
      return last == nullptr || !last->is_timestamp() ||
             now.micros - last->timestamp().micros >=
                 limits::kStreamRepeatWindowSeconds * kMicrosPerSecond;
    }
    case InteractionType::kSave:
      // A mark from an earlier week no longer matches, so the first save of each week counts
      // again.
      return !FieldIs(reads.mark, "saveWeek", week);
    case InteractionType::kPlaylist:
      return !FieldIs(reads.mark, "playlistWeek", week);
    case InteractionType::kShare:
      return !FieldIs(reads.mark, "shareDay", day);
  }
  // Reached only for a value outside the four enumerators.
  return false;
}

// A save or a playlist addition counts only when the caller's library or one of the caller's
// playlists holds the song, as the client leaves them before it reports; a report alone proves
// nothing.
Result<bool> CallerHoldsSong(docs::Database& database, const std::string& uid,
                             const InteractionReport& report) {
  switch (report.type) {
    case InteractionType::kSave:
      return LibraryHoldsSong(database, uid, report.song_id);
    case InteractionType::kPlaylist:
      return PlaylistHoldsSong(database, uid, report.artist_id, report.song_id);
    case InteractionType::kStream:
    case InteractionType::kShare:
      return true;
  }
  return false;
}

// The caller's mark after counting the interaction.
Map NextMark(const InteractionReport& report, const Reads& reads, Timestamp now,
             const std::string& week, const std::string& day) {
  // Starts from the stored mark so the fields of the other kinds survive; only the one for this
  // kind changes.
  Map mark = reads.mark.document ? reads.mark.document->fields : Map{};
  switch (report.type) {
    case InteractionType::kStream:
      mark["lastStreamAt"] = now;
      break;
    case InteractionType::kSave:
      mark["saveWeek"] = week;
      break;
    case InteractionType::kPlaylist:
      mark["playlistWeek"] = week;
      break;
    case InteractionType::kShare:
      mark["shareDay"] = day;
      break;
  }
  return mark;
}

docs::Write SetWrite(const ResourcePath& path, Map fields, int64_t version) {
  docs::Write write;
  write.path = path;
  write.fields = std::move(fields);
  write.precondition.version = version;
  return write;
}

// The song's counters, the weekly record and the mark, each conditioned on the version read.
std::vector<docs::Write> CountingWrites(const InteractionReport& report, const Reads& reads,
                                        Map mark, const std::string& week) {
  const Value* metrics = FieldOf(reads.song, "chartMetrics");
  // A chartMetrics that is missing or not a map is read as no counts.
  WeeklyCounts song_counts =
      WeeklyCounts::Read(metrics != nullptr && metrics->is_map() ? &metrics->map() : nullptr, week);
  song_counts.Add(report.type, report.country);
  docs::Write song;
  song.kind = docs::Write::Kind::kUpdate;
  song.path = reads.song.path;
  song.precondition.version = reads.song.version;
  song.updates.emplace_back(FieldPath({"chartMetrics"}), Value(song_counts.ToMap()));
  if (report.type == InteractionType::kStream) {
    const Value* streams = FieldOf(reads.song, "streams");
    // A missing or non-numeric streams is taken as zero; a stored number is converted to an
    // integer before one is added.
    const int64_t before =
        streams != nullptr && streams->is_number() ? static_cast<int64_t>(streams->number()) : 0;
    song.updates.emplace_back(FieldPath({"streams"}), Value(before + 1));
  }

  WeeklyCounts week_counts = WeeklyCounts::Read(
      reads.week_record.document ? &reads.week_record.document->fields : nullptr, week);
  week_counts.Add(report.type, report.country);
  const Value* genre = FieldOf(reads.song, "genre");
  // A song without genre writes a null genre into the week record.
  Map record = week_counts.ToWeeklyRecord(report.song_id, report.artist_id,
                                          genre != nullptr ? *genre : Value(nullptr));

  // The three writes go into one commit, so the counters, the week record and the mark change
  // together or not at all.
  return {std::move(song),
          SetWrite(reads.week_record.path, std::move(record), reads.week_record.version),
          SetWrite(reads.mark.path, std::move(mark), reads.mark.version)};
}

}  // namespace

Result<Value> TrackSongInteraction(const auth::Caller& caller, const Value& data,
                                   functions::FunctionContext& context) {
  if (!caller.signed_in()) {
    return Status(Code::kUnauthenticated, "trackSongInteractionV3 needs a signed-in caller");
  }
  LV_ASSIGN_OR_RETURN(InteractionReport report, ParseInteractionReport(data));
  const std::string& uid = *caller.uid;
  const Timestamp now = context.clock.Now();
  // Time, week and day are fixed once before the loop, so every retry judges and stamps the report
  // with the same moment.
  const std::string week = BerlinWeekKey(now);
  const std::string day = BerlinDayKey(now);
  for (int attempt = 0; attempt < limits::kMaxServiceCommitAttempts; ++attempt) {
    // Each attempt reads afresh, so a retry decides on the state that made the last commit abort.
    LV_ASSIGN_OR_RETURN(Reads reads, ReadState(context.database, uid, report, week));
    if (!Counts(report, uid, reads, now, week, day)) return Value(Map{{"counted", false}});
    // Holdings are checked only after the mark rules pass, so a repeated save in the same week
    // never reads the library.
    LV_ASSIGN_OR_RETURN(bool holds, CallerHoldsSong(context.database, uid, report));
    if (!holds) return Value(Map{{"counted", false}});
    Map mark = NextMark(report, reads, now, week, day);
    Result<docs::CommitResult> committed =
        context.database.Commit(CountingWrites(report, reads, std::move(mark), week));
    if (committed.ok()) return Value(Map{{"counted", true}});
    // Only aborted commits, caused by a changed version, are retried; any other failure goes
    // straight back to the caller.
    if (committed.status().code() != Code::kAborted) return committed.status();
  }
  return Status(Code::kAborted, "song \"" + report.song_id + "\" kept changing; not counted");
}

Status RegisterInteractionTracking(functions::CallableRegistry& callables) {
  // The call context is ignored; only the caller, the data and the function context reach the
  // handler.
  return callables.Register("trackSongInteractionV3",
                            [](const auth::Caller& caller, const Value& data,
                               const functions::CallContext&, functions::FunctionContext& context) {
                              return TrackSongInteraction(caller, data, context);
                            });
}

}  // namespace lyravine::catalogue
