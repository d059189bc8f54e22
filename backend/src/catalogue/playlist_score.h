// The weekly refresh of playlist scores. A song's weekly score changes with every play, which
// does not touch the playlists holding it, so the weekly chart job refreshes the scores that
// rank the top playlists.
#pragma once

#include "core/status.h"
#include "core/value.h"
#include "docs/database.h"

namespace lyravine::catalogue {

// Brings the derived fields (playlist_derived_fields.h), `playlistScore` among them, of every
// public top-level playlist up to date as of `now`, with service rights. A playlist that fails
// does not stop the others; the answer then names how many failed and the first failure.
Status RefreshPlaylistScores(docs::Database& database, Timestamp now);

}  // namespace lyravine::catalogue
