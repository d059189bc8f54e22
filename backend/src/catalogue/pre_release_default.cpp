/*
 * Gives newly created song copies `preRelease: false` when they lack the field. OnSongCreated,
 * registered by AddPreReleaseTrigger for both song paths, passes each creation to
 * DefaultPreRelease. That function reads the copy, updates it under the version read and, on an
 * aborted commit, reads again.
 */
#include "catalogue/pre_release_default.h"

#include <string>

#include "core/limits.h"

namespace lyravine::catalogue {
namespace {

constexpr std::string_view kPreReleaseField = "preRelease";

Status OnSongCreated(const functions::TriggerEvent& event, functions::FunctionContext& context) {
  // A document before the write means an update, and none after means a deletion; only creations
  // are handled.
  if (event.before || !event.after) return Status::Ok();
  return DefaultPreRelease(context.database, event.path);
}

}  // namespace

Status DefaultPreRelease(docs::Database& database, const ResourcePath& song) {
  for (int attempt = 0; attempt < limits::kMaxServiceCommitAttempts; ++attempt) {
    LV_ASSIGN_OR_RETURN(docs::DocumentRead read, database.Get(song));
    // A present field is kept, whether true or false.
    if (!read.document || read.document->fields.contains(kPreReleaseField)) return Status::Ok();
    docs::Write mark;
    mark.kind = docs::Write::Kind::kUpdate;
    mark.path = song;
    mark.updates.emplace_back(FieldPath({std::string(kPreReleaseField)}), Value(false));
    // An aborted commit loops, rereading a copy that changed since the read.
    mark.precondition.version = read.version;
    Result<docs::CommitResult> committed = database.Commit({std::move(mark)});
    if (committed.ok()) return Status::Ok();
    // Deleted meanwhile: nothing left to mark.
    if (committed.status().code() == Code::kNotFound) return Status::Ok();
    if (committed.status().code() != Code::kAborted) return committed.status();
  }
  return Status(Code::kAborted, song.ToString() + " kept changing; preRelease not set");
}

Status AddPreReleaseTrigger(functions::TriggerDispatcher& triggers) {
  // If the first registration fails, the second is not attempted.
  LV_RETURN_IF_ERROR(triggers.Add("songPreReleaseDefault", "songs/{songId}", OnSongCreated));
  return triggers.Add("ownSongPreReleaseDefault", "users/{uid}/songs/{songId}", OnSongCreated);
}

}  // namespace lyravine::catalogue
