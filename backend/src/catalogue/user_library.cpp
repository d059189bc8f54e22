#include "catalogue/user_library.h"

#include "core/limits.h"
#include "core/random.h"

namespace lyravine::catalogue {
namespace {

constexpr std::string_view kLibraryField = "libraryID";

}  // namespace

Result<std::string> EnsureLibrary(docs::Database& database, std::string_view uid) {
  LV_ASSIGN_OR_RETURN(ResourcePath user_path,
                      ResourcePath::ParseDocument("users/" + std::string(uid)));
  for (int attempt = 0; attempt < limits::kMaxServiceCommitAttempts; ++attempt) {
    LV_ASSIGN_OR_RETURN(docs::DocumentRead user, database.Get(user_path));
    if (!user.document) return NotFound("no user record users/" + std::string(uid));
    const auto named = user.document->fields.find(kLibraryField);
    if (named != user.document->fields.end() && named->second.is_string() &&
        !named->second.string().empty()) {
      return named->second.string();
    }
    const std::string library_id = GenerateDocumentId();
    docs::Write library;
    LV_ASSIGN_OR_RETURN(library.path, ResourcePath::ParseDocument("libraries/" + library_id));
    library.fields = Map{{"songs", Array{}}, {"owner", std::string(uid)}};
    library.precondition.exists = false;
    docs::Write link;
    link.kind = docs::Write::Kind::kUpdate;
    link.path = user_path;
    link.updates.emplace_back(FieldPath({std::string(kLibraryField)}), Value(library_id));
    link.precondition.version = user.version;
    Result<docs::CommitResult> committed = database.Commit({std::move(library), std::move(link)});
    if (committed.ok()) return library_id;
    if (committed.status().code() != Code::kAborted) return committed.status();
  }
  return Status(Code::kAborted, "users/" + std::string(uid) + " kept changing; no library made");
}

Status AddLibraryTrigger(functions::TriggerDispatcher& triggers) {
  return triggers.Add(
      "userLibrary", "users/{uid}",
      [](const functions::TriggerEvent& event, functions::FunctionContext& context) -> Status {
        if (event.before || !event.after) return Status::Ok();
        Result<std::string> library = EnsureLibrary(context.database, event.params.at("uid"));
        // A record deleted before its trigger ran needs no library.
        if (!library.ok() && library.status().code() == Code::kNotFound) return Status::Ok();
        return library.status();
      });
}

}  // namespace lyravine::catalogue
