// The callable `trackSongInteractionV3`: counts a listener's stream, save, playlist addition or
// share of a song into the song's `streams` and weekly `chartMetrics` and into the service's
// weekly record, when the interaction passes the rules that keep counts honest:
//
// - a stream counts when the caller may hear the whole song (the caller is the artist or has a
//   support record `users/{caller}/fan_of/{artist}`), heard at least 30 seconds of it, and has
//   no counted stream of the song in the 30 minutes before;
// - a save counts when the caller's library holds the song, a playlist addition when one of the
//   caller's playlists does (see listener_holdings.h), each once per caller, song and chart
//   week;
// - a share counts once per caller, song and Berlin calendar day.
//
// What it writes, all in one commit with the caller's mark that dedupes the next report:
// - `songs/{songId}`: `streams` (+1 per counted stream) and `chartMetrics` (see weekly_counts.h),
//   whose counts start from zero when they belong to an older week;
// - `chartWeeks/{week}/songs/{songId}`: the song's counts of that week, with each country's
//   four counts, `songId`, `artistId` and `genre`, for the weekly chart job (charts/);
// - `interactionMarks/{uid}/songs/{songId}`: `lastStreamAt` (timestamp of the last counted
//   stream), `saveWeek`, `playlistWeek` (week keys) and `shareDay` (Berlin date).
// Weeks are ISO weeks of the Berlin calendar, taken from the function context's clock.
#pragma once

#include "auth/caller.h"
#include "core/status.h"
#include "core/value.h"
#include "functions/callable_registry.h"
#include "functions/function_context.h"

namespace lyravine::catalogue {

// Answers {"counted": bool}. unauthenticated without a signed-in caller; invalid-argument,
// naming the member, for a malformed report, a song that does not exist or an `artistId` that
// is not the song's `artistID`.
Result<Value> TrackSongInteraction(const auth::Caller& caller, const Value& data,
                                   functions::FunctionContext& context);

// Registers TrackSongInteraction as "trackSongInteractionV3".
Status RegisterInteractionTracking(functions::CallableRegistry& callables);

}  // namespace lyravine::catalogue
