/*
 * Keeps a per-artist summary record derived from the artist's hub collections and the top-level
 * early-access songs. Triggers on drops, diary posts, exclusive songs and songs decide whether a
 * write can change the summary, then call RefreshHubSummary. That function reads the stored
 * summary, recomputes it with existence queries and NextEarlyAccess, and writes only when
 * something other than updatedAt differs. Each write carries the stored version as a precondition
 * and is retried when aborted. RefreshEndedWindows is the time-driven path that recomputes
 * summaries whose window has closed.
 */
#include "innerCircle/hub_summary.h"

#include <utility>

#include "core/limits.h"
#include "query/query.h"

namespace lyravine::inner_circle {
namespace {

// The summary's document id is the artist uid, which RefreshEndedWindows reads back through
// path.id().
constexpr std::string_view kSummaries = "innerCircleSummaries/";

// Pointer into the document's own map, valid only while that document lives; nullptr when the
// field is absent.
const Value* FieldOf(const Document& document, std::string_view name) {
  const auto found = document.fields.find(name);
  return found == document.fields.end() ? nullptr : &found->second;
}

// nullopt both when the field is missing and when it holds another type.
std::optional<Timestamp> TimestampOf(const Document& document, std::string_view name) {
  const Value* value = FieldOf(document, name);
  if (value == nullptr || !value->is_timestamp()) return std::nullopt;
  return value->timestamp();
}

// True only for the boolean true; a missing document, a missing field or the string "true" all
// give false.
bool IsTrueField(const std::optional<Document>& document, std::string_view name) {
  if (!document) return false;
  const Value* value = FieldOf(*document, name);
  return value != nullptr && *value == Value(true);
}

// Empty for a missing document, a missing field or a non-string value; callers treat empty as no
// artist.
std::string TextOf(const std::optional<Document>& document, std::string_view name) {
  if (!document) return "";
  const Value* value = FieldOf(*document, name);
  return value != nullptr && value->is_string() ? value->string() : "";
}

// Existence check with limit 1, so at most one document is fetched; an unparsable collection path
// returns its parse error.
Result<bool> AnyIn(docs::Database& database, const std::string& collection,
                   std::optional<query::Filter> filter) {
  query::Query query;
  LV_ASSIGN_OR_RETURN(query.collection, ResourcePath::ParseCollection(collection));
  if (filter) query.filters.push_back(std::move(*filter));
  query.limit = 1;
  LV_ASSIGN_OR_RETURN(std::vector<Document> found, database.RunQuery(query));
  return !found.empty();
}

// The flag filter only narrows the query; NextEarlyAccess checks the flag again along with the
// dates.
Result<std::vector<Document>> EarlyAccessSongs(docs::Database& database, std::string_view artist) {
  query::Query query;
  LV_ASSIGN_OR_RETURN(query.collection, ResourcePath::ParseCollection("songs"));
  query.filters.push_back(
      {FieldPath({"artistID"}), query::Operator::kEqual, Value(std::string(artist))});
  query.filters.push_back({FieldPath({"isEarlyAccess"}), query::Operator::kEqual, Value(true)});
  return database.RunQuery(query);
}

// Drops count only while active, while any diary post or exclusive song counts; early access is
// read from the top-level songs collection, not from the hub.
Result<HubSummary> ReadSummary(docs::Database& database, std::string_view artist, Timestamp now) {
  const std::string hub = "users/" + std::string(artist);
  HubSummary summary;
  LV_ASSIGN_OR_RETURN(
      summary.has_drops,
      AnyIn(database, hub + "/premiumDrops",
            query::Filter{FieldPath({"isActive"}), query::Operator::kEqual, Value(true)}));
  LV_ASSIGN_OR_RETURN(summary.has_diary, AnyIn(database, hub + "/studioDiaries", std::nullopt));
  LV_ASSIGN_OR_RETURN(summary.has_exclusive_songs,
                      AnyIn(database, hub + "/premiumSongs", std::nullopt));
  LV_ASSIGN_OR_RETURN(std::vector<Document> songs, EarlyAccessSongs(database, artist));
  summary.early_access = NextEarlyAccess(songs, now);
  return summary;
}

// The stored summary without its `updatedAt`, to tell whether a new one changes anything.
std::optional<Map> WithoutTime(const std::optional<Document>& stored) {
  // Copies the fields so the read stays untouched; nullopt when nothing is stored, which never
  // equals a computed map, so a first write always happens.
  if (!stored) return std::nullopt;
  Map fields = stored->fields;
  fields.erase("updatedAt");
  return fields;
}

// Whether an early-access song's change can move its artist's window.
bool MovesEarlyAccess(const functions::TriggerEvent& event) {
  // A song flagged as early access neither before nor after cannot affect any window.
  if (!IsTrueField(event.before, "isEarlyAccess") && !IsTrueField(event.after, "isEarlyAccess")) {
    return false;
  }
  // Creating or deleting a flagged song always counts.
  if (!event.before || !event.after) return true;
  // Any of these fields added, removed or changed moves the window; a flagged song whose only
  // change is its title returns false.
  for (std::string_view field :
       {"isEarlyAccess", "earlyAccessDate", "finalReleaseDate", "artistID"}) {
    const Value* before = FieldOf(*event.before, field);
    const Value* after = FieldOf(*event.after, field);
    if ((before == nullptr) != (after == nullptr) || (before != nullptr && !(*before == *after))) {
      return true;
    }
  }
  return false;
}

Status OnSongWritten(const functions::TriggerEvent& event, functions::FunctionContext& context) {
  if (!MovesEarlyAccess(event)) return Status::Ok();
  // Both artists are refreshed when artistID changes, because the old one may lose a window and
  // the new one gain it; equal ids give one refresh and an empty id is skipped.
  const std::string before = TextOf(event.before, "artistID");
  const std::string after = TextOf(event.after, "artistID");
  if (!before.empty()) {
    LV_RETURN_IF_ERROR(RefreshHubSummary(context.database, before, event.commit_time));
  }
  if (!after.empty() && after != before) {
    return RefreshHubSummary(context.database, after, event.commit_time);
  }
  return Status::Ok();
}

// Drops, posts and exclusive songs count by their presence; drops only while active.
Status OnHubItemWritten(const functions::TriggerEvent& event, functions::FunctionContext& context) {
  // A missing side counts as not active.
  const bool shown_changed =
      IsTrueField(event.before, "isActive") != IsTrueField(event.after, "isActive");
  // Only the drops path template has a dropId parameter, which tells drops apart from the diary
  // posts and songs that share this handler.
  const bool is_drop = event.params.contains("dropId");
  // Updates are ignored unless a drop toggles isActive; creates and deletes always refresh, since
  // presence is what the summary records.
  if (event.before && event.after && !(is_drop && shown_changed)) return Status::Ok();
  return RefreshHubSummary(context.database, event.params.at("artistId"), event.commit_time);
}

}  // namespace

std::optional<EarlyAccessWindow> NextEarlyAccess(const std::vector<Document>& songs,
                                                 Timestamp now) {
  std::optional<EarlyAccessWindow> next;
  for (const Document& song : songs) {
    const Value* early = FieldOf(song, "isEarlyAccess");
    const std::optional<Timestamp> opens = TimestampOf(song, "earlyAccessDate");
    const std::optional<Timestamp> closes = TimestampOf(song, "finalReleaseDate");
    // Skips a song whose flag is not the boolean true, that lacks either date, whose close is not
    // after its open, or that closed at or before now; a close equal to now counts as closed.
    if (early == nullptr || *early != Value(true) || !opens || !closes || *closes <= *opens ||
        *closes <= now) {
      continue;
    }
    // Keeps the earliest opening and, on a tie, the later close; windows 5–8 and 5–10 give 5–10.
    if (!next || *opens < next->opens_at ||
        (*opens == next->opens_at && *closes > next->closes_at)) {
      next = EarlyAccessWindow{*opens, *closes};
    }
  }
  return next;
}

Map SummaryFields(const HubSummary& summary, Timestamp now) {
  // A missing window becomes a null Value, so both date fields are always written and are null
  // when there is no window.
  const auto at = [](std::optional<Timestamp> time) { return time ? Value(*time) : Value(); };
  return Map{
      {"hasDrops", summary.has_drops},
      {"hasDiary", summary.has_diary},
      {"hasExclusiveSongs", summary.has_exclusive_songs},
      {"earlyAccessOpensAt",
       at(summary.early_access ? std::optional(summary.early_access->opens_at) : std::nullopt)},
      {"earlyAccessClosesAt",
       at(summary.early_access ? std::optional(summary.early_access->closes_at) : std::nullopt)},
      {"updatedAt", now},
  };
}

Status RefreshHubSummary(docs::Database& database, std::string_view artist, Timestamp now) {
  LV_ASSIGN_OR_RETURN(ResourcePath path,
                      ResourcePath::ParseDocument(std::string(kSummaries) + std::string(artist)));
  // At most kMaxServiceCommitAttempts passes; only commits failing with kAborted are retried,
  // other errors are returned.
  for (int attempt = 0; attempt < limits::kMaxServiceCommitAttempts; ++attempt) {
    // The stored summary first: a refresh that wrote meanwhile read a newer hub, so this one
    // then starts again instead of overwriting it.
    LV_ASSIGN_OR_RETURN(docs::DocumentRead stored, database.Get(path));
    LV_ASSIGN_OR_RETURN(HubSummary summary, ReadSummary(database, artist, now));
    Map fields = SummaryFields(summary, now);
    Map compared = fields;
    compared.erase("updatedAt");
    // A summary equal apart from updatedAt is not rewritten, so a refresh that changes nothing
    // leaves the timestamp and version alone.
    if (WithoutTime(stored.document) == compared) return Status::Ok();
    docs::Write write;
    write.path = path;
    write.fields = std::move(fields);
    // The write carries the version read at the top of this pass as its precondition.
    write.precondition.version = stored.version;
    Result<docs::CommitResult> committed = database.Commit({std::move(write)});
    if (committed.ok()) return Status::Ok();
    if (committed.status().code() != Code::kAborted) return committed.status();
  }
  // Reached only when every attempt ended aborted.
  return Status(Code::kAborted, path.ToString() + " kept changing; summary not written");
}

// Each ended summary is refreshed, which moves it to the next window or clears its dates; the
// first failing refresh stops the loop.
Status RefreshEndedWindows(docs::Database& database, Timestamp now) {
  query::Query query;
  LV_ASSIGN_OR_RETURN(query.collection, ResourcePath::ParseCollection("innerCircleSummaries"));
  query.filters.push_back(
      {FieldPath({"earlyAccessClosesAt"}), query::Operator::kLessOrEqual, Value(now)});
  LV_ASSIGN_OR_RETURN(std::vector<Document> ended, database.RunQuery(query));
  for (const Document& summary : ended) {
    LV_RETURN_IF_ERROR(RefreshHubSummary(database, summary.path.id(), now));
  }
  return Status::Ok();
}

// Drops, diary posts and exclusive songs share OnHubItemWritten, which tells them apart by the
// path parameter; songs use OnSongWritten. The first failed Add stops the rest.
Status AddHubSummaryTriggers(functions::TriggerDispatcher& triggers) {
  LV_RETURN_IF_ERROR(triggers.Add("innerCircleSummaryDrops",
                                  "users/{artistId}/premiumDrops/{dropId}", OnHubItemWritten));
  LV_RETURN_IF_ERROR(triggers.Add("innerCircleSummaryDiary",
                                  "users/{artistId}/studioDiaries/{postId}", OnHubItemWritten));
  LV_RETURN_IF_ERROR(triggers.Add("innerCircleSummarySongs",
                                  "users/{artistId}/premiumSongs/{songId}", OnHubItemWritten));
  return triggers.Add("innerCircleSummaryEarlyAccess", "songs/{songId}", OnSongWritten);
}

}  // namespace lyravine::inner_circle
