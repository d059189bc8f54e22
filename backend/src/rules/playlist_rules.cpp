// Access rules of playlists: the top-level copy (opened by its code, searched when public), the
// owner's copy, and the documents under it. The top-level copy names its owner in `ownerUID`,
// older copies only in `owner`; its editors are the owner and the members.
#include <initializer_list>
#include <string>
#include <string_view>

#include "rules/catalogue_checks.h"
#include "rules/lyravine_rules.h"
#include "rules/predicates.h"
#include "rules/value_checks.h"

namespace lyravine::rules {
namespace {

// Playlist fields kept outside the client, and the like fields that only the like toggle
// writes: no copy is created with them.
const std::initializer_list<std::string_view> kKeptPlaylistFields = {
    "lastEdited",    "playlistScore",   "coverURLs", "name_lower",
    "dominantGenre", "genrePercentage", "likedBy",   "likeCount"};

bool TogglesOnlyCaller(const RuleInput& in, std::string_view field) {
  return ArrayTogglesOnly(in, field, Value(std::string(in.uid())));
}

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
  std::string own_copy = JoinPath({"users", in.uid(), "playlists", in.param("playlistId")});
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

// Membership lives in the top-level copy: leaving removes a member there alone, so the owner's
// copy never decides who may edit it.
bool IsMemberOfOwnersPlaylist(const RuleInput& in, const Document* top) {
  return in.signed_in() && top != nullptr && PlaylistOwner(top) == in.param("uid") &&
         ListHolds(FieldOf(top, "members"), in.uid());
}

std::string TopLevelCopyPath(const RuleInput& in) {
  return JoinPath({"playlists", in.param("playlistId")});
}

// A member adds songs to the owner's copy through the playlist selector.
bool MemberAddsSongs(const RuleInput& in) {
  return in.OnlyChanged({"songs"}) && ArrayOnlyGrows(in, "songs") &&
         IsMemberOfOwnersPlaylist(in, in.lookup.Get(TopLevelCopyPath(in)));
}

// Removing and reordering in the single playlist view keep the owner's copy equal to the list
// the top-level copy holds after the same commit.
bool EditorMirrorsTopLevelSongs(const RuleInput& in) {
  if (!in.OnlyChanged({"songs"})) return false;
  const Document* top = in.lookup.GetAfter(TopLevelCopyPath(in));
  const Value* mirrored = in.AfterField("songs");
  const Value* top_songs = FieldOf(top, "songs");
  return IsMemberOfOwnersPlaylist(in, top) && mirrored != nullptr && top_songs != nullptr &&
         *mirrored == *top_songs;
}

bool UpdatesOwnerPlaylistCopy(const RuleInput& in) {
  return (in.CallerIs("uid") && in.OnlyChanged({"isPublic", "songs"}) && SongsStayAList(in) &&
          IsBooleanOrAbsent(in.AfterField("isPublic"))) ||
         MemberAddsSongs(in) || EditorMirrorsTopLevelSongs(in) || TogglesOwnMembership(in) ||
         RemovesOnlyCallersSongs(in);
}

// The owner's copy holds the playlist's code and its songs: its owner and the playlist's members
// open it.
bool ReadsOwnerPlaylistCopy(const RuleInput& in) {
  return in.CallerIs("uid") || IsMemberOfOwnersPlaylist(in, in.lookup.Get(TopLevelCopyPath(in)));
}

}  // namespace

void AddPlaylistRules(RuleTable& table) {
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
}

}  // namespace lyravine::rules
