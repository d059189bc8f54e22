/*
 * Gives a user record its library. EnsureLibrary reads the user record and answers a `libraryID`
 * it already holds. Otherwise OwnedLibrary looks for a library the uid already owns, and
 * LibraryWrite turns the result into a verify of that library or the creation of a new, empty one.
 * That write is committed together with an update that links the library to the user record. An
 * aborted commit is retried from a fresh read, and the trigger runs EnsureLibrary for each newly
 * created user record.
 */
#include "catalogue/user_library.h"

#include <optional>
#include <vector>

#include "core/limits.h"
#include "core/random.h"

namespace lyravine::catalogue {
namespace {

constexpr std::string_view kLibraryField = "libraryID";

// The user's library left from an earlier user record (the first by id when there are
// several), or nullopt. `owner` is written only by the service, so it can be trusted.
Result<std::optional<Document>> OwnedLibrary(docs::Database& database, std::string_view uid) {
  query::Query owned;
  LV_ASSIGN_OR_RETURN(owned.collection, ResourcePath::ParseCollection("libraries"));
  owned.filters.push_back({FieldPath({"owner"}), query::Operator::kEqual, Value(std::string(uid))});
  // One owned library is enough to reuse, so the query stops at the first match.
  owned.limit = 1;
  LV_ASSIGN_OR_RETURN(std::vector<Document> found, database.RunQuery(owned));
  if (found.empty()) return std::optional<Document>();
  return std::optional<Document>(std::move(found.front()));
}

// A library kept from before, still unchanged at commit; or a new, empty one.
Result<docs::Write> LibraryWrite(const std::optional<Document>& kept, std::string_view uid) {
  docs::Write library;
  if (kept) {
    // A verify changes nothing, but it fails the commit when the kept library has a newer version
    // than the one read, so a library changed in between is not linked as if it were unchanged.
    library.kind = docs::Write::Kind::kVerify;
    library.path = kept->path;
    library.precondition.version = kept->version;
    return library;
  }
  LV_ASSIGN_OR_RETURN(library.path,
                      ResourcePath::ParseDocument("libraries/" + GenerateDocumentId()));
  library.fields = Map{{"songs", Array{}}, {"owner", std::string(uid)}};
  // The commit fails rather than overwrite a document that happens to have the generated id.
  library.precondition.exists = false;
  return library;
}

}  // namespace

Result<std::string> EnsureLibrary(docs::Database& database, std::string_view uid) {
  LV_ASSIGN_OR_RETURN(ResourcePath user_path,
                      ResourcePath::ParseDocument("users/" + std::string(uid)));
  // Each attempt rereads the user record, so a commit aborted by a concurrent write is retried
  // against the current state; after kMaxServiceCommitAttempts aborts the loop ends with the
  // aborted status below.
  for (int attempt = 0; attempt < limits::kMaxServiceCommitAttempts; ++attempt) {
    LV_ASSIGN_OR_RETURN(docs::DocumentRead user, database.Get(user_path));
    if (!user.document) return NotFound("no user record users/" + std::string(uid));
    const auto named = user.document->fields.find(kLibraryField);
    // An empty or non-string `libraryID` counts as no library, so a new link replaces it.
    if (named != user.document->fields.end() && named->second.is_string() &&
        !named->second.string().empty()) {
      return named->second.string();
    }
    LV_ASSIGN_OR_RETURN(std::optional<Document> kept, OwnedLibrary(database, uid));
    LV_ASSIGN_OR_RETURN(docs::Write library, LibraryWrite(kept, uid));
    // Read before `library` is moved into the commit; for a kept library this is its existing id.
    const std::string library_id = library.path.id();
    docs::Write link;
    link.kind = docs::Write::Kind::kUpdate;
    link.path = user_path;
    link.updates.emplace_back(FieldPath({std::string(kLibraryField)}), Value(library_id));
    link.precondition.version = user.version;
    Result<docs::CommitResult> committed = database.Commit({std::move(library), std::move(link)});
    if (committed.ok()) return library_id;
    // Only an abort is retried; any other commit failure is returned at once.
    if (committed.status().code() != Code::kAborted) return committed.status();
  }
  return Status(Code::kAborted, "users/" + std::string(uid) + " kept changing; no library made");
}

Status AddLibraryTrigger(functions::TriggerDispatcher& triggers) {
  return triggers.Add(
      "userLibrary", "users/{uid}",
      [](const functions::TriggerEvent& event, functions::FunctionContext& context) -> Status {
        // Only creations run: an update has a `before`, and a deletion has no `after`.
        if (event.before || !event.after) return Status::Ok();
        Result<std::string> library = EnsureLibrary(context.database, event.params.at("uid"));
        // A record deleted before its trigger ran needs no library.
        if (!library.ok() && library.status().code() == Code::kNotFound) return Status::Ok();
        return library.status();
      });
}

}  // namespace lyravine::catalogue
