// Who may read an object whose storage path asks for more than its download address
// (storage_paths.h): song audio and Inner Circle media. The decision reads the records it
// depends on each time, so that a cancelled support or premium membership takes effect at once.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/status.h"
#include "docs/database.h"

namespace lyravine::files {

// Ok when `reader` (a uid; nullopt for a caller without credentials) may read the object at
// `path` (already validated) that `uploader` stored. Objects readable by address are open to
// everyone. Otherwise the uploader may always read, and
// - song audio (songs/{songID}.m4a): the song's artist (`artistID` of songs/{songID}) and every
//   supporter, who holds users/{reader}/fan_of/{artistID} — the rule that counts streams — and,
//   while a party plays it, everyone in that live party (host side and admitted guests);
// - Inner Circle media (premiumDrops/{artist}/..., studioDiaries/{artist}/...): the artist and
//   the artist's premium fans, whose users/{artist}/fans/{reader} has `tier` "premium".
// permission-denied for anyone else; a failed read of the database answers its error.
Status CheckRead(docs::Database& database, const std::optional<std::string>& reader,
                 std::string_view path, std::string_view uploader);

}  // namespace lyravine::files
