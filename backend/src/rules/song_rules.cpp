// Access rules of songs: the top-level copy, the artist's copy, and the back-references under
// the artist's copy (savers, playlist additions, downloads). What the backend keeps (streams,
// chart metrics, download records) has no client write rule.
#include <initializer_list>
#include <string_view>

#include "rules/catalogue_checks.h"
#include "rules/lyravine_rules.h"
#include "rules/predicates.h"
#include "rules/value_checks.h"

namespace lyravine::rules {
namespace {

// Song fields that only the backend sets; a client copy is never written with them.
const std::initializer_list<std::string_view> kBackendSongFields = {
    "preRelease",      "finaleReleaseDate", "isEarlyAccess",
    "earlyAccessDate", "finalReleaseDate",  "duration"};

// Songs are written whole by their uploader with the backend's counters at their start values.
bool IsInitialChartMetrics(const Value* metrics) {
  static const Value kInitial(Map{{"weeklyScore", 0},
                                  {"weeklyStreams", 0},
                                  {"weeklySaves", 0},
                                  {"weeklyPlaylistAdds", 0},
                                  {"weeklyShares", 0},
                                  {"weeklyByCountry", Map{}}});
  return metrics != nullptr && *metrics == kInitial;
}

bool IsNewSong(const RuleInput& in) {
  return in.signed_in() && FieldIsCaller(in, "artistID") && FieldIsParam(in, "songID", "songId") &&
         IsZero(in.Field("streams")) && IsInitialChartMetrics(in.Field("chartMetrics")) &&
         in.NoneChanged(kBackendSongFields);
}

bool IsNewOwnSongCopy(const RuleInput& in) { return in.CallerIs("uid") && IsNewSong(in); }

bool IsSongsArtist(const RuleInput& in) { return in.signed_in() && FieldIsCaller(in, "artistID"); }

// Back-references under the artist's copy of a song: one record per user, kept by that user.
bool SongCopyExists(const RuleInput& in) {
  return in.lookup.GetAfter(
             JoinPath({"users", in.param("artistId"), "songs", in.param("songId")})) != nullptr;
}

bool WritesOwnSaverRecord(const RuleInput& in) {
  return in.CallerIs("uid") && FieldIsCaller(in, "uid") && in.OnlyChanged({"uid", "date_added"}) &&
         SongCopyExists(in);
}

bool CreatesOwnPlaylistAddRecord(const RuleInput& in) {
  const Array& playlists = Elements(in.Field("playlistID"));
  return in.CallerIs("uid") && FieldIsCaller(in, "uid") && in.OnlyChanged({"uid", "playlistID"}) &&
         playlists.size() == 1 && playlists.front().is_string() && SongCopyExists(in);
}

bool ExtendsOwnPlaylistAddRecord(const RuleInput& in) {
  return in.CallerIs("uid") && in.OnlyChanged({"playlistID"}) && ArrayOnlyGrows(in, "playlistID");
}

}  // namespace

void AddSongRules(RuleTable& table) {
  // Songs: read by everyone (search, pages, player); created by their artist, deleted by them.
  table.Add({.pattern = "songs/{songId}",
             .read = Anyone(),
             .list = Anyone(),
             .create = IsNewSong,
             .remove = IsSongsArtist});
  // The artist's copy of a song: read by profile views, written like the top-level copy.
  table.Add({.pattern = "users/{uid}/songs/{songId}",
             .read = Anyone(),
             .list = Anyone(),
             .create = IsNewOwnSongCopy,
             .remove = CallerIs("uid")});
  // Saver records: the saver writes and removes theirs; the artist counts and removes them.
  table.Add({.pattern = "users/{artistId}/songs/{songId}/saved_by/{uid}",
             .read = AnyOf(CallerIs("uid"), CallerIs("artistId")),
             .list = CallerIs("artistId"),
             .create = WritesOwnSaverRecord,
             .update = WritesOwnSaverRecord,
             .remove = AnyOf(CallerIs("uid"), CallerIs("artistId"))});
  // Playlist-add records: the adder creates and extends theirs; the artist counts and removes.
  table.Add({.pattern = "users/{artistId}/songs/{songId}/playlists_from/{uid}",
             .read = AnyOf(CallerIs("uid"), CallerIs("artistId")),
             .list = CallerIs("artistId"),
             .create = CreatesOwnPlaylistAddRecord,
             .update = ExtendsOwnPlaylistAddRecord,
             .remove = AnyOf(CallerIs("uid"), CallerIs("artistId"))});
  // Download records: written by the backend only; the artist's account deletion clears them.
  table.Add({.pattern = "users/{artistId}/songs/{songId}/downloaded_by/{uid}",
             .read = CallerIs("artistId"),
             .list = CallerIs("artistId"),
             .remove = CallerIs("artistId")});
}

}  // namespace lyravine::rules
