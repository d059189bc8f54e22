// The listener's side of the profile demo: a private playlist, one shared with Nova Reyes as a
// member, public playlists liked by other listeners (a mixed one of Nova's and three that one
// genre dominates by more than 65 %, for the genre views), and a few favourite marks. Songs are
// added as the playlist selector adds them: with the adder's playlist-add record under the
// song and the artist's tag-2 notification. The service's derived fields (covers, genre, score)
// are made by the trigger's code, since the seed writes without a running server.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/playlist_derived_fields.h"
#include "core/random.h"
#include "profiles/demo_profiles.h"
#include "profiles/demo_writes.h"

namespace lyravine::profiles {
namespace {

constexpr int kPlaylistTag = 2;
// Playlist ids are made like the store's own generated ids.
constexpr std::size_t kPlaylistIdLength = 20;
constexpr int64_t kMinuteMicros = 60LL * 1000 * 1000;

struct DemoPlaylist {
  std::string owner;
  std::string name;
  std::vector<std::string> titles;
  std::vector<std::string> members;  // besides the owner; a playlist with members is shared
  bool is_public = false;
  std::vector<std::string> liked_by;
};

class PlaylistWriter {
 public:
  PlaylistWriter(DemoBatch& batch, std::map<std::string, DemoSong> songs, Timestamp now)
      : batch_(batch), songs_(std::move(songs)), now_(now) {}

  Status Write(const DemoPlaylist& playlist) {
    const std::string id = GenerateAlphanumericId(kPlaylistIdLength);
    const Timestamp created{now_.micros - (minutes_ += 45) * kMinuteMicros};
    Array song_ids;
    for (const std::string& title : playlist.titles) {
      LV_ASSIGN_OR_RETURN(DemoSong song, SongTitled(songs_, title));
      song_ids.emplace_back(song.id);
      LV_RETURN_IF_ERROR(NoteAddition(playlist.owner, id, song));
    }
    Array members{Value(playlist.owner)};
    for (const std::string& member : playlist.members) members.emplace_back(member);
    Array liked_by;
    for (const std::string& liker : playlist.liked_by) {
      liked_by.emplace_back(liker);
      liked_playlists_[liker].emplace_back(id);
    }
    const bool shared = !playlist.members.empty();
    LV_RETURN_IF_ERROR(batch_.Set("users/" + playlist.owner + "/playlists/" + id,
                                  Map{{"id", id},
                                      {"name", playlist.name},
                                      {"owner", playlist.owner},
                                      {"createdAt", created},
                                      {"isShared", shared},
                                      {"isPublic", playlist.is_public},
                                      {"members", members},
                                      {"songs", song_ids}}));
    const auto likes = static_cast<int64_t>(liked_by.size());
    ids_.push_back(id);
    return batch_.Set("playlists/" + id, Map{{"id", id},
                                             {"name", playlist.name},
                                             {"ownerUID", playlist.owner},
                                             {"createdAt", created},
                                             {"lastEdited", now_},
                                             {"isShared", shared},
                                             {"isPublic", playlist.is_public},
                                             {"members", std::move(members)},
                                             {"songs", std::move(song_ids)},
                                             {"likedBy", std::move(liked_by)},
                                             {"likeCount", likes}});
  }

  // The playlist-add records, each holding every playlist its adder put the song in.
  Status WriteAdditionRecords() {
    for (auto& [path, record] : additions_) {
      LV_RETURN_IF_ERROR(batch_.Set(path, std::move(record)));
    }
    return Status::Ok();
  }

  // Each liker's `likedPlaylists`, holding every playlist they like.
  Status WriteLikedPlaylists() {
    for (auto& [liker, playlists] : liked_playlists_) {
      LV_RETURN_IF_ERROR(batch_.Merge("users/" + liker, Map{{"likedPlaylists", playlists}}));
    }
    return Status::Ok();
  }

  // The ids of the playlists written, in order.
  const std::vector<std::string>& ids() const { return ids_; }

 private:
  Status NoteAddition(const std::string& adder, const std::string& playlist, const DemoSong& song) {
    const std::string path =
        "users/" + song.artist_id + "/songs/" + song.id + "/playlists_from/" + adder;
    auto [record, created] =
        additions_.try_emplace(path, Map{{"uid", adder}, {"playlistID", Array{}}});
    record->second["playlistID"].array().emplace_back(playlist);
    if (adder == song.artist_id) return Status::Ok();  // no news about oneself
    return batch_.Notify({.to_uid = song.artist_id,
                          .sender_uid = adder,
                          .tag = kPlaylistTag,
                          .song_id = song.id,
                          .artist_id = song.artist_id,
                          .date = Timestamp{now_.micros - (minutes_ += 3) * kMinuteMicros}});
  }

  DemoBatch& batch_;
  std::map<std::string, DemoSong> songs_;
  Timestamp now_;
  int64_t minutes_ = 0;
  std::map<std::string, Map> additions_;
  std::map<std::string, Array> liked_playlists_;
  std::vector<std::string> ids_;
};

}  // namespace

Status SeedDemoPlaylists(docs::Database& database, Clock& clock, const DemoProfilesCast& cast) {
  if (cast.others.size() < 2)
    return FailedPrecondition("the profile demo needs two more listeners");
  LV_ASSIGN_OR_RETURN(auto songs, SongsByTitle(database, cast.nova));
  LV_ASSIGN_OR_RETURN(auto theo_songs, SongsByTitle(database, cast.theo));
  songs.merge(theo_songs);
  DemoBatch batch;
  PlaylistWriter writer(batch, songs, clock.Now());
  LV_RETURN_IF_ERROR(
      writer.Write({.owner = cast.listener,
                    .name = "Late Night Mix",
                    .titles = {"Late Train Home", "Velvet Static", "Sunday Loops"}}));
  LV_RETURN_IF_ERROR(writer.Write(
      {.owner = cast.listener,
       .name = "Road Trip",
       .titles = {"Golden Hour Drive", "Brick by Brick", "Paper Planets", "Rooftop Cipher"},
       .members = {cast.nova}}));
  LV_RETURN_IF_ERROR(writer.Write(
      {.owner = cast.nova,
       .name = "Nova's Summer Picks",
       .titles = {"Golden Hour Drive", "Rooftop Cipher", "Late Train Home", "Northbound"},
       .is_public = true,
       .liked_by = cast.others}));
  // 80 % pop.
  LV_RETURN_IF_ERROR(writer.Write({.owner = cast.nova,
                                   .name = "Pop Essentials",
                                   .titles = {"Golden Hour Drive", "Paper Planets", "Lanterns",
                                              "Velvet Static", "Sugar Coated"},
                                   .is_public = true,
                                   .liked_by = {cast.listener, cast.others[0]}}));
  // 75 % R&B.
  LV_RETURN_IF_ERROR(
      writer.Write({.owner = cast.theo,
                    .name = "R&B After Dark",
                    .titles = {"Slow Burn", "Midnight Calls", "Honey and Smoke", "Silk Letters"},
                    .is_public = true,
                    .liked_by = {cast.listener, cast.others[0], cast.others[1]}}));
  // Only hip-hop.
  LV_RETURN_IF_ERROR(writer.Write(
      {.owner = cast.others[0],
       .name = "Hip-Hop Heat",
       .titles = {"Brick by Brick", "Crown of Neon", "Rooftop Cipher", "Streetlight Psalms"},
       .is_public = true,
       .liked_by = {cast.others[1]}}));
  LV_RETURN_IF_ERROR(writer.WriteAdditionRecords());
  LV_RETURN_IF_ERROR(writer.WriteLikedPlaylists());
  // Favourite marks: no view creates them, the favourites view lists them.
  for (const char* title : {"Golden Hour Drive", "Late Train Home", "Lanterns"}) {
    LV_ASSIGN_OR_RETURN(DemoSong song, SongTitled(songs, title));
    LV_RETURN_IF_ERROR(batch.Set("users/" + cast.listener + "/favorite_songs/" + song.id, Map{}));
  }
  LV_RETURN_IF_ERROR(batch.Commit(database));
  for (const std::string& id : writer.ids()) {
    LV_RETURN_IF_ERROR(catalogue::RefreshPlaylistDerivedFields(database, id, clock.Now()));
  }
  return Status::Ok();
}

}  // namespace lyravine::profiles
