// The default of a song's `preRelease`. Title search matches only songs whose `preRelease` is
// false, and clients may not write the field, so the service gives every new song copy that
// lacks it `preRelease: false`; a copy created with the field (a pre-release) keeps it.
#pragma once

#include "core/resource_path.h"
#include "core/status.h"
#include "docs/database.h"
#include "functions/trigger_dispatcher.h"

namespace lyravine::catalogue {

// Sets `preRelease: false` on the song copy at `song`, with service rights, unless it has the
// field or does not exist. The write holds only while the copy is unchanged; on a conflict the
// copy is read again, so a concurrent write is never lost.
Status DefaultPreRelease(docs::Database& database, const ResourcePath& song);

// Adds the trigger that runs DefaultPreRelease for every song copy created, top-level
// (`songs/{songId}`) and the artist's (`users/{uid}/songs/{songId}`).
Status AddPreReleaseTrigger(functions::TriggerDispatcher& triggers);

}  // namespace lyravine::catalogue
