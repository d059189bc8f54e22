// The fields of a top-level playlist (`playlists/{id}`) that only the service writes, derived
// from the playlist and its songs:
// - `name_lower`: `name` lower-cased, the key of the playlist search;
// - `coverURLs`: the `coverURL`s of its songs in list order, each once, at most four (the
//   collage shows four);
// - `dominantGenre`: the lower-cased genre most of its songs have; on a tie the one whose first
//   song comes earliest in the list; "" when no song has a genre;
// - `genrePercentage`: the dominant genre's share of the songs that exist, in percent, unrounded
//   (2 of 3 give 66.67 and pass the genre lists' "more than 65"); 0 without a dominant genre;
// - `playlistScore`: 10 per user in `likedBy` plus the weekly score of each song, counted
//   while it belongs to the current or the previous Berlin week (so the Monday refresh still
//   sees the week just ended);
// - `likeCount`: only when missing, the number of users in `likedBy` (0 for an unliked
//   playlist, which the top lists would skip otherwise); afterwards the likes keep it.
// Ids in `songs` whose song no longer exists are skipped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/status.h"
#include "core/value.h"
#include "docs/database.h"
#include "functions/trigger_dispatcher.h"

namespace lyravine::catalogue {

// The weeks whose song scores count towards `playlistScore`.
struct ScoreWeeks {
  std::string current;   // e.g. "2026-W51"
  std::string previous;  // e.g. "2026-W50"
};

// The weeks of the Berlin calendar at `now`.
ScoreWeeks ScoreWeeksAt(Timestamp now);

// The derived fields of `playlist` whose songs, in list order, each once, and without the
// missing ones, are `songs`. `likeCount` is among them only when the playlist lacks a number.
Map DerivePlaylistFields(const Map& playlist, const std::vector<const Map*>& songs,
                         const ScoreWeeks& weeks);

// Brings the derived fields of `playlists/{playlist_id}` up to date, with service rights. It
// writes only the fields that changed, so its own write causes no further one, and only while
// the version it read stands; on a conflict (a like, an added song) it reads again, so the
// concurrent change is kept. An absent playlist is left alone.
Status RefreshPlaylistDerivedFields(docs::Database& database, std::string_view playlist_id,
                                    Timestamp now);

// Adds the trigger that runs RefreshPlaylistDerivedFields whenever a top-level playlist is
// created or changed.
Status AddPlaylistDerivedFieldsTrigger(functions::TriggerDispatcher& triggers);

}  // namespace lyravine::catalogue
