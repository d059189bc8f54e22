// Whether a listener's own records hold a song, as the client leaves them before it reports a
// save or a playlist addition: a reported interaction counts only when what it claims happened.
#pragma once

#include <string>

#include "core/status.h"
#include "docs/database.h"

namespace lyravine::catalogue {

// True when the library the user record `users/{uid}` names in `libraryID` lists `song_id` in
// its `songs`. False without a user record, a `libraryID` or the library; a failed read is the
// error.
Result<bool> LibraryHoldsSong(docs::Database& database, const std::string& uid,
                              const std::string& song_id);

// True when the caller's playlist-add record `users/{artist_id}/songs/{song_id}/playlists_from/
// {uid}` names a playlist whose top-level copy `playlists/{id}` lists `song_id` in `songs` and
// which the caller edits (the owner, by `ownerUID` or else `owner`, or one of `members`). Only
// the newest limits::kMaxPlaylistsCheckedPerReport names are read, since the addition being
// reported is appended last. A failed read is the error.
Result<bool> PlaylistHoldsSong(docs::Database& database, const std::string& uid,
                               const std::string& artist_id, const std::string& song_id);

}  // namespace lyravine::catalogue
