// Each user's library of saved songs: `libraries/{libraryId}` with `songs` (empty at first) and
// `owner` (the user's uid), named by `libraryID` on the user record. Registration writes
// neither; the service makes both when a user record appears.
#pragma once

#include <string>
#include <string_view>

#include "core/status.h"
#include "docs/database.h"
#include "functions/trigger_dispatcher.h"

namespace lyravine::catalogue {

// Gives the user record `users/{uid}` a library, with service rights, and answers its id. A
// record that already names one keeps it and nothing is written; not-found when there is no
// user record. A user whose earlier record was deleted and made again gets back the library
// they own (`owner` is the uid; the first by id when there are several), so no library is left
// behind; only a user without one gets a new, empty library. The record's `libraryID` (and the
// new library) are written in one commit that holds only while the record, and a library taken
// over, are unchanged, so a concurrent write of either is never lost.
Result<std::string> EnsureLibrary(docs::Database& database, std::string_view uid);

// Adds the trigger that runs EnsureLibrary for every user record created.
Status AddLibraryTrigger(functions::TriggerDispatcher& triggers);

}  // namespace lyravine::catalogue
