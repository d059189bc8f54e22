// Access rules of the catalogue: songs, albums, playlists, libraries, the back-references under
// each song, favourites, charts, concerts and tours, booking requests and merch. What the
// backend keeps (streams, chart metrics, chart and concert documents) has no client write rule.
#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>

#include "rules/lyravine_rules.h"
#include "rules/predicates.h"
#include "rules/value_checks.h"

namespace lyravine::rules {
namespace {

// Song fields that only the backend sets; a client copy is never written with them.
const std::initializer_list<std::string_view> kBackendSongFields = {
    "preRelease",      "finaleReleaseDate", "isEarlyAccess",
    "earlyAccessDate", "finalReleaseDate",  "duration"};

// Playlist fields kept outside the client, and the like fields that only the like toggle
// writes: no copy is created with them.
const std::initializer_list<std::string_view> kKeptPlaylistFields = {
    "lastEdited",    "playlistScore",   "coverURLs", "name_lower",
    "dominantGenre", "genrePercentage", "likedBy",   "likeCount"};

std::string Path(std::initializer_list<std::string_view> segments) {
  std::string path;
  for (std::string_view segment : segments) {
    if (!path.empty()) path += '/';
    path += segment;
  }
  return path;
}

// An id taken from a field is used in a path only when it is one segment.
bool IsId(std::string_view id) { return !id.empty() && id.find('/') == std::string_view::npos; }

bool IsZero(const Value* value) {
  return value != nullptr && value->is_number() && value->number() == 0;
}

bool FieldIsParam(const RuleInput& in, std::string_view field, std::string_view param) {
  return IsText(in.Field(field), in.param(param));
}

const Array& Elements(const Value* list) {
  static const Array kEmpty;
  return list != nullptr && list->is_array() ? list->array() : kEmpty;
}

// The elements of `from` that `to` lacks.
Array Missing(const Value* from, const Value* to) {
  const Array& kept = Elements(to);
  Array missing;
  for (const Value& element : Elements(from)) {
    if (std::find(kept.begin(), kept.end(), element) == kept.end()) missing.push_back(element);
  }
  return missing;
}

// The list `field` kept every element in place and at most gained some at its end, as a union
// leaves it.
bool ArrayOnlyGrows(const RuleInput& in, std::string_view field) {
  if (!IsListOfText(in.AfterField(field))) return false;
  const Array& before = Elements(in.BeforeField(field));
  const Array& after = Elements(in.AfterField(field));
  return after.size() >= before.size() && std::equal(before.begin(), before.end(), after.begin());
}

bool TogglesOnlyCaller(const RuleInput& in, std::string_view field) {
  return ArrayTogglesOnly(in, field, Value(std::string(in.uid())));
}

// True when the top-level copy of song `id` names `artist` as its artist; `after` asks the
// state the commit leaves.
bool IsSongOf(Lookup& lookup, const Value& id, std::string_view artist, bool after = false) {
  if (!id.is_string() || !IsId(id.string())) return false;
  std::string path = Path({"songs", id.string()});
  const Document* song = after ? lookup.GetAfter(path) : lookup.Get(path);
  return song != nullptr && TextField(song, "artistID") == artist;
}

// A song's artist takes ids of their own songs out of `songs` of another user's library or
// playlist (song, album and account deletion) and changes nothing else. Song deletion sends the
// removal to every playlist of each adder, so a removal that finds nothing to remove passes too.
bool RemovesOnlyCallersSongs(const RuleInput& in) {
  if (!in.signed_in() || !in.OnlyChanged({"songs"}) || !ArrayOnlyShrinks(in, "songs")) {
    return false;
  }
  Array removed = Missing(in.BeforeField("songs"), in.AfterField("songs"));
  return std::all_of(removed.begin(), removed.end(),
                     [&](const Value& id) { return IsSongOf(in.lookup, id, in.uid()); });
}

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
  return in.lookup.GetAfter(Path({"users", in.param("artistId"), "songs", in.param("songId")})) !=
         nullptr;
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

// Albums are created empty and grow by one uploaded song of their owner at a time.
bool IsNewAlbum(const RuleInput& in) {
  return in.signed_in() && FieldIsCaller(in, "owner") && FieldIsParam(in, "albumID", "albumId") &&
         in.Field("songs") != nullptr && Elements(in.Field("songs")).empty();
}

bool IsNewOwnAlbumCopy(const RuleInput& in) { return in.CallerIs("uid") && IsNewAlbum(in); }

bool AddsCallersSongsToAlbum(const RuleInput& in) {
  if (!in.signed_in() || !IsText(in.BeforeField("owner"), in.uid())) return false;
  if (!in.OnlyChanged({"songs"}) || !ArrayOnlyGrows(in, "songs")) return false;
  Array added = Missing(in.AfterField("songs"), in.BeforeField("songs"));
  return std::all_of(added.begin(), added.end(),
                     [&](const Value& id) { return IsSongOf(in.lookup, id, in.uid(), true); });
}

bool AddsCallersSongsToOwnAlbumCopy(const RuleInput& in) {
  return in.CallerIs("uid") && AddsCallersSongsToAlbum(in);
}

bool IsAlbumOwner(const RuleInput& in) { return in.signed_in() && FieldIsCaller(in, "owner"); }

// Playlists. The top-level copy names its owner in `ownerUID`, older copies only in `owner`;
// its editors are the owner and the members.
std::string_view PlaylistOwner(const Document* playlist) {
  std::string_view owner = TextField(playlist, "ownerUID");
  return owner.empty() ? TextField(playlist, "owner") : owner;
}

bool IsPlaylistEditor(const RuleInput& in, const Document* playlist) {
  if (!in.signed_in() || playlist == nullptr) return false;
  return PlaylistOwner(playlist) == in.uid() || ListHolds(FieldOf(playlist, "members"), in.uid());
}

// Queries reach only playlists the caller may list whatever the store holds: public ones, the
// ones the caller is a member of, and the caller's own. Private playlists are opened by code.
bool ListsVisiblePlaylists(const RuleInput& in) {
  return IsTrue(in.QueryEquals("isPublic")) ||
         (in.signed_in() &&
          (in.QueryContains("members", in.uid()) || IsText(in.QueryEquals("ownerUID"), in.uid())));
}

bool IsNewPlaylist(const RuleInput& in) {
  if (!in.signed_in() || !FieldIsCaller(in, "ownerUID") || !FieldIsParam(in, "id", "playlistId")) {
    return false;
  }
  const Value* owner = in.Field("owner");
  const Array& members = Elements(in.Field("members"));
  std::string own_copy = Path({"users", in.uid(), "playlists", in.param("playlistId")});
  return (owner == nullptr || IsText(owner, in.uid())) && members.size() == 1 &&
         IsText(&members.front(), in.uid()) && in.NoneChanged(kKeptPlaylistFields) &&
         in.lookup.GetAfter(own_copy) != nullptr;
}

// Shared songs lists are read by every member's views: always a list of song ids.
bool SongsStayAList(const RuleInput& in) {
  return !in.changed.contains("songs") || IsListOfText(in.AfterField("songs"));
}

// The owner decides everything about the playlist, within the types its readers expect.
bool OwnerEditsPlaylist(const RuleInput& in) {
  return in.signed_in() && PlaylistOwner(in.before) == in.uid() &&
         in.OnlyChanged({"songs", "isPublic", "isShared", "members"}) && SongsStayAList(in) &&
         IsBooleanOrAbsent(in.AfterField("isPublic")) &&
         IsBooleanOrAbsent(in.AfterField("isShared")) && TogglesOnlyCaller(in, "members");
}

// A member edits the songs and may share the code on, nothing else: visibility and who else
// belongs stay with the owner.
bool MemberEditsPlaylist(const RuleInput& in) {
  return IsPlaylistEditor(in, in.before) && in.OnlyChanged({"songs", "isShared"}) &&
         SongsStayAList(in) &&
         (!in.changed.contains("isShared") || IsTrue(in.AfterField("isShared")));
}

// Joining with the code and leaving: a user adds or removes only themselves.
bool TogglesOwnMembership(const RuleInput& in) {
  return in.signed_in() && in.OnlyChanged({"members"}) && TogglesOnlyCaller(in, "members");
}

// The like toggle moves the caller in or out of `likedBy` and `likeCount` by one with it.
bool TogglesOwnLike(const RuleInput& in) {
  if (!in.signed_in() || !in.OnlyChanged({"likedBy", "likeCount"})) return false;
  bool liked = ListHolds(in.BeforeField("likedBy"), in.uid());
  bool likes = ListHolds(in.AfterField("likedBy"), in.uid());
  return liked != likes && TogglesOnlyCaller(in, "likedBy") &&
         StepsBy(in, "likeCount", likes ? 1 : -1);
}

bool UpdatesPlaylist(const RuleInput& in) {
  return OwnerEditsPlaylist(in) || MemberEditsPlaylist(in) || TogglesOwnMembership(in) ||
         TogglesOwnLike(in) || RemovesOnlyCallersSongs(in);
}

bool DeletesOwnPlaylist(const RuleInput& in) {
  return in.signed_in() && PlaylistOwner(in.before) == in.uid();
}

bool IsNewOwnPlaylistCopy(const RuleInput& in) {
  return in.CallerIs("uid") && FieldIsCaller(in, "owner") && FieldIsParam(in, "id", "playlistId") &&
         in.NoneChanged(kKeptPlaylistFields);
}

// A member adds songs to the owner's copy through the playlist selector.
bool MemberAddsSongs(const RuleInput& in) {
  if (!in.signed_in() || !in.OnlyChanged({"songs"}) || !ArrayOnlyGrows(in, "songs")) return false;
  if (ListHolds(in.BeforeField("members"), in.uid())) return true;
  const Document* top = in.lookup.Get(Path({"playlists", in.param("playlistId")}));
  return top != nullptr && PlaylistOwner(top) == in.param("uid") &&
         ListHolds(FieldOf(top, "members"), in.uid());
}

bool UpdatesOwnerPlaylistCopy(const RuleInput& in) {
  return (in.CallerIs("uid") && in.OnlyChanged({"isPublic", "songs"}) && SongsStayAList(in) &&
          IsBooleanOrAbsent(in.AfterField("isPublic"))) ||
         MemberAddsSongs(in) || TogglesOwnMembership(in) || RemovesOnlyCallersSongs(in);
}

// The owner's copy holds the playlist's code and its songs: its owner and the playlist's members
// open it.
bool ReadsOwnerPlaylistCopy(const RuleInput& in) {
  if (in.CallerIs("uid")) return true;
  if (!in.signed_in()) return false;
  if (ListHolds(in.Field("members"), in.uid())) return true;
  const Document* top = in.lookup.Get(Path({"playlists", in.param("playlistId")}));
  return top != nullptr && PlaylistOwner(top) == in.param("uid") &&
         ListHolds(FieldOf(top, "members"), in.uid());
}

// A library belongs to the user whose record names it in `libraryID`.
bool OwnsLibrary(const RuleInput& in) {
  if (!in.signed_in()) return false;
  const Document* user = in.lookup.Get(Path({"users", in.uid()}));
  return user != nullptr && TextField(user, "libraryID") == in.param("libraryId");
}

bool UpdatesLibrary(const RuleInput& in) {
  return (OwnsLibrary(in) && in.OnlyChanged({"songs"}) && IsListOfText(in.AfterField("songs"))) ||
         RemovesOnlyCallersSongs(in);
}

bool IsNewTour(const RuleInput& in) {
  return in.CallerIs("uid") && FieldIsCaller(in, "artistID") && FieldIsParam(in, "id", "tourId");
}

// A request lands in the artist's list: its fields have the types that list reads.
bool BookingFieldsFit(const RuleInput& in) {
  static constexpr std::string_view kTextFields[] = {"bookingID", "senderUID", "artistUID",
                                                     "location",  "date",      "type",
                                                     "phone",     "email",     "additionalInfo"};
  return in.OnlyChanged({"bookingID", "senderUID", "artistUID", "location", "date", "type", "phone",
                         "email", "additionalInfo", "timestamp"}) &&
         std::all_of(std::begin(kTextFields), std::end(kTextFields),
                     [&](std::string_view field) { return IsTextOrAbsent(in.Field(field)); }) &&
         IsTimestampOrAbsent(in.Field("timestamp"));
}

// Booking requests: the sender writes both copies; only the artist decides.
bool IsNewBookingRequest(const RuleInput& in) {
  return in.signed_in() && FieldIsCaller(in, "senderUID") &&
         FieldIsParam(in, "bookingID", "bookingId") && BookingFieldsFit(in);
}

bool SendsBookingRequest(const RuleInput& in) {
  if (!IsNewBookingRequest(in) || !FieldIsParam(in, "artistUID", "uid")) return false;
  const Document* artist = in.lookup.Get(Path({"users", in.param("uid")}));
  return IsTrue(FieldOf(artist, "allowsBookingRequests"));
}

bool DecidesBookingRequest(const RuleInput& in) {
  const Value* accepted = in.Field("accepted");
  return in.CallerIs("uid") && in.OnlyChanged({"accepted"}) && accepted != nullptr &&
         accepted->is_number() &&
         (accepted->number() == 0 || accepted->number() == 1 || accepted->number() == 2);
}

bool RemovesReceivedBookingRequest(const RuleInput& in) {
  return in.CallerIs("uid") || FieldIsCaller(in, "senderUID");
}

bool KeepsSentCopy(const RuleInput& in) {
  std::string_view artist = TextField(in.after, "artistUID");
  if (!in.CallerIs("uid") || !IsNewBookingRequest(in) || !IsId(artist)) return false;
  const Document* received = in.lookup.GetAfter(
      Path({"users", artist, "received_booking_requests", in.param("bookingId")}));
  return received != nullptr && TextField(received, "senderUID") == in.uid();
}

bool RemovesSentBookingRequest(const RuleInput& in) {
  return in.CallerIs("uid") || FieldIsCaller(in, "artistUID");
}

// Merch: written whole by its owner; every opening by someone else, signed in or not, counts
// one view.
bool IsNewMerchItem(const RuleInput& in) {
  return in.CallerIs("uid") && FieldIsCaller(in, "uid") && FieldIsParam(in, "id", "merchId") &&
         IsZero(in.Field("merchClicks"));
}

bool CountsMerchView(const RuleInput& in) {
  return !in.CallerIs("uid") && in.OnlyChanged({"merchClicks"}) && StepsBy(in, "merchClicks", 1);
}

}  // namespace

void AddCatalogueRules(RuleTable& table) {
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
  // Albums: read by everyone; created empty and grown by their owner, deleted by them.
  table.Add({.pattern = "albums/{albumId}",
             .read = Anyone(),
             .list = Anyone(),
             .create = IsNewAlbum,
             .update = AddsCallersSongsToAlbum,
             .remove = IsAlbumOwner});
  table.Add({.pattern = "users/{uid}/albums/{albumId}",
             .read = Anyone(),
             .list = Anyone(),
             .create = IsNewOwnAlbumCopy,
             .update = AddsCallersSongsToOwnAlbumCopy,
             .remove = CallerIs("uid")});
  // Documents under an owner's album copy: no client writes them; account deletion clears them.
  table.Add({.pattern = "users/{uid}/albums/{albumId}/songs/{songId}",
             .read = CallerIs("uid"),
             .list = CallerIs("uid"),
             .remove = CallerIs("uid")});
  // Top-level playlists: opened by code, searched when public; edited by owner and members,
  // liked and joined by anyone signed in, deleted by the owner.
  table.Add({.pattern = "playlists/{playlistId}",
             .read = Anyone(),
             .list = ListsVisiblePlaylists,
             .create = IsNewPlaylist,
             .update = UpdatesPlaylist,
             .remove = DeletesOwnPlaylist});
  // The owner's copy: listed by its owner alone, since its ids are the codes of private
  // playlists; opened by the playlist's members.
  table.Add({.pattern = "users/{uid}/playlists/{playlistId}",
             .read = ReadsOwnerPlaylistCopy,
             .list = CallerIs("uid"),
             .create = IsNewOwnPlaylistCopy,
             .update = UpdatesOwnerPlaylistCopy,
             .remove = CallerIs("uid")});
  // Documents under an owner's playlist copy: no client writes them; deletion clears them.
  table.Add({.pattern = "users/{uid}/playlists/{playlistId}/songs/{songId}",
             .read = CallerIs("uid"),
             .list = CallerIs("uid"),
             .remove = CallerIs("uid")});
  // Libraries: created by the backend; read and changed by their user, cleared of deleted songs
  // by their artist, deleted with the account.
  table.Add({.pattern = "libraries/{libraryId}",
             .read = OwnsLibrary,
             .update = UpdatesLibrary,
             .remove = OwnsLibrary});
  // Favourite marks belong to their user.
  table.Add({.pattern = "users/{uid}/favorite_songs/{songId}",
             .read = CallerIs("uid"),
             .list = CallerIs("uid"),
             .create = CallerIs("uid"),
             .update = CallerIs("uid"),
             .remove = CallerIs("uid")});
  // The interaction tracker's marks that keep a user's repeated interactions with a song from
  // counting twice, and its weekly counts per song: service records no client reads or writes.
  table.Add({.pattern = "interactionMarks/{uid}/songs/{songId}"});
  table.Add({.pattern = "chartWeeks/{week}/songs/{songId}"});
  // Weekly charts, their index and the artist charts: published by the backend, read by all.
  table.Add({.pattern = "charts/weekly/{week}/{chartId}", .read = Anyone(), .list = Anyone()});
  table.Add(
      {.pattern = "artistCharts/weekly/{week}/{chartId}", .read = Anyone(), .list = Anyone()});
  // Concerts of the nearby search: written outside the client, read by everyone.
  table.Add({.pattern = "tours/{concertId}", .read = Anyone(), .list = Anyone()});
  // An artist's tour dates: public; written whole and deleted by the artist.
  table.Add({.pattern = "users/{uid}/tours/{tourId}",
             .read = Anyone(),
             .list = Anyone(),
             .create = IsNewTour,
             .remove = CallerIs("uid")});
  // Received booking requests: sent by a user to an artist who accepts them, decided and read
  // by the artist; either side deletes.
  table.Add({.pattern = "users/{uid}/received_booking_requests/{bookingId}",
             .read = CallerIs("uid"),
             .list = CallerIs("uid"),
             .create = SendsBookingRequest,
             .update = DecidesBookingRequest,
             .remove = RemovesReceivedBookingRequest});
  // The sender's copy: read by the sender; the artist deletes it when deciding.
  table.Add({.pattern = "users/{uid}/sent_booking_requests/{bookingId}",
             .read = CallerIs("uid"),
             .list = CallerIs("uid"),
             .create = KeepsSentCopy,
             .remove = RemovesSentBookingRequest});
  // Merch: public; written whole and deleted by the owner; visitors count views.
  table.Add({.pattern = "users/{uid}/merch/{merchId}",
             .read = Anyone(),
             .list = Anyone(),
             .create = IsNewMerchItem,
             .update = CountsMerchView,
             .remove = CallerIs("uid")});
}

}  // namespace lyravine::rules
