// The payload of `trackSongInteractionV3`: which song, whose, what happened and where.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/status.h"
#include "core/value.h"

namespace lyravine::catalogue {

enum class InteractionType { kStream, kSave, kPlaylist, kShare };

struct InteractionReport {
  std::string song_id;
  std::string artist_id;
  InteractionType type = InteractionType::kStream;
  std::string country;  // two upper-case letters, or "GLOBAL"
  std::optional<int64_t> play_seconds;
};

// Checks the shape of a report: `songId` a document id, `artistId` a non-empty text, `type`
// one of "stream", "save", "playlist", "share", `country` a region code or "GLOBAL",
// `playSeconds` a whole number >= 0 (required for streams, optional otherwise). Other members
// are ignored. invalid-argument names the offending member. Whether the song exists and is the
// artist's is the caller's check.
Result<InteractionReport> ParseInteractionReport(const Value& data);

}  // namespace lyravine::catalogue
