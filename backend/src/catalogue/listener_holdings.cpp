/*
 * Answers whether a listener's own records hold a song by following stored ids from one document
 * to the next: the user's libraryID leads to a library, and the artist's playlists_from record for
 * the caller leads to playlists. Each id taken from a stored field goes through DocumentIn before
 * it names a path, and an id that fails yields false rather than an error; only failed reads
 * return an error.
 */
#include "catalogue/listener_holdings.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "core/limits.h"

namespace lyravine::catalogue {
namespace {

const Value* FieldOf(const docs::DocumentRead& read, std::string_view name) {
  if (!read.document) return nullptr;
  const auto found = read.document->fields.find(name);
  return found == read.document->fields.end() ? nullptr : &found->second;
}

std::string_view TextOf(const Value* value) {
  // A missing or non-string field reads as empty text, so a user without libraryID ends as false.
  return value != nullptr && value->is_string() ? std::string_view(value->string()) : "";
}

bool ListHolds(const Value* list, std::string_view text) {
  if (list == nullptr || !list->is_array()) return false;
  return std::any_of(list->array().begin(), list->array().end(), [&](const Value& element) {
    return element.is_string() && element.string() == text;
  });
}

// The document `collection/id`, or nullopt when `id` (taken from a stored field) is not a
// single valid id, so that a crafted value never reaches another path.
std::optional<ResourcePath> DocumentIn(std::string_view collection, std::string_view id) {
  if (!ValidateId(id).ok()) return std::nullopt;
  Result<ResourcePath> path =
      ResourcePath::ParseDocument(std::string(collection) + "/" + std::string(id));
  return path.ok() ? std::optional<ResourcePath>(std::move(path).value()) : std::nullopt;
}

bool EditsPlaylist(const docs::DocumentRead& playlist, std::string_view uid) {
  std::string_view owner = TextOf(FieldOf(playlist, "ownerUID"));
  // ownerUID wins; owner is read only when ownerUID is missing, empty or not text, as in older
  // playlists.
  if (owner.empty()) owner = TextOf(FieldOf(playlist, "owner"));
  // Owning the playlist or being listed in members both count as editing it, so a shared playlist
  // the caller joined holds for them.
  return owner == uid || ListHolds(FieldOf(playlist, "members"), uid);
}

}  // namespace

Result<bool> LibraryHoldsSong(docs::Database& database, const std::string& uid,
                              const std::string& song_id) {
  const std::optional<ResourcePath> user_path = DocumentIn("users", uid);
  if (!user_path) return false;
  LV_ASSIGN_OR_RETURN(docs::DocumentRead user, database.Get(*user_path));
  const std::optional<ResourcePath> library_path =
      DocumentIn("libraries", TextOf(FieldOf(user, "libraryID")));
  if (!library_path) return false;
  LV_ASSIGN_OR_RETURN(docs::DocumentRead library, database.Get(*library_path));
  return ListHolds(FieldOf(library, "songs"), song_id);
}

Result<bool> PlaylistHoldsSong(docs::Database& database, const std::string& uid,
                               const std::string& artist_id, const std::string& song_id) {
  // Ids that could not form the record path give false instead of an error.
  if (!ValidateId(artist_id).ok() || !ValidateId(song_id).ok() || !ValidateId(uid).ok()) {
    return false;
  }
  LV_ASSIGN_OR_RETURN(ResourcePath record_path,
                      ResourcePath::ParseDocument("users/" + artist_id + "/songs/" + song_id +
                                                  "/playlists_from/" + uid));
  LV_ASSIGN_OR_RETURN(docs::DocumentRead record, database.Get(record_path));
  const Value* named = FieldOf(record, "playlistID");
  if (named == nullptr || !named->is_array()) return false;
  const Array& ids = named->array();
  // Only the last kMaxPlaylistsCheckedPerReport names are checked, which bounds the reads: with
  // five names and a limit of three, first is 2, so names 2 to 4 are read.
  const std::size_t first = ids.size() > limits::kMaxPlaylistsCheckedPerReport
                                ? ids.size() - limits::kMaxPlaylistsCheckedPerReport
                                : 0;
  std::vector<ResourcePath> playlist_paths;
  for (std::size_t i = first; i < ids.size(); ++i) {
    // Non-text names such as 5 are skipped, and DocumentIn drops ones like "a/b", so one bad entry
    // does not spoil the rest.
    if (!ids[i].is_string()) continue;
    std::optional<ResourcePath> path = DocumentIn("playlists", ids[i].string());
    if (path) playlist_paths.push_back(std::move(*path));
  }
  // With no valid name there is nothing to read, and the answer is false.
  if (playlist_paths.empty()) return false;
  LV_ASSIGN_OR_RETURN(std::vector<docs::DocumentRead> playlists, database.GetAll(playlist_paths));
  return std::any_of(playlists.begin(), playlists.end(), [&](const docs::DocumentRead& playlist) {
    // Both tests apply to the same playlist: it must hold the song and be one the caller edits.
    return ListHolds(FieldOf(playlist, "songs"), song_id) && EditsPlaylist(playlist, uid);
  });
}

}  // namespace lyravine::catalogue
