/*
 * Seeds demo social news for a cast of artists and listeners: follows, song-saved, concert and
 * ticket notifications, an update of seen counters, and broadcasts with reactions. Every write is
 * appended to one Batch and committed in a single call at the end, so a failure anywhere before
 * that leaves nothing written. Timestamps come from a counter that steps seven minutes further
 * back per event, which gives the news a fixed order. Songs and fans are read from the database
 * before anything is written, so those records must already exist.
 */
#include "notifications/demo_news.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>

#include "core/random.h"
#include "docs/set_write.h"
#include "notifications/notification_writes.h"

namespace lyravine::notifications {
namespace {

// Tag of a follow notification, filed to the followed user.
constexpr int kFollowTag = 1;
constexpr int kConcertTag = 4;
constexpr int64_t kMinuteMicros = 60LL * 1000 * 1000;

// Gathers writes in order; nothing reaches the database until SeedDemoNews commits them all.
struct Batch {
  std::vector<docs::Write> writes;

  Status Set(const std::string& path, Map fields) {
    LV_ASSIGN_OR_RETURN(docs::Write write, docs::SetWrite(path, std::move(fields)));
    writes.push_back(std::move(write));
    return Status::Ok();
  }
  // Appends both writes NotificationWrites returns, group document then record, so they stay
  // adjacent.
  Status Notify(const Notification& notification) {
    LV_ASSIGN_OR_RETURN(std::vector<docs::Write> filed, NotificationWrites(notification));
    for (docs::Write& write : filed) writes.push_back(std::move(write));
    return Status::Ok();
  }
};

// A moment `minutes` before `now`, so that the demo news has an order.
Timestamp MinutesBefore(Timestamp now, int minutes) {
  // The int minutes is widened by the 64-bit kMinuteMicros before multiplying; 14 minutes gives
  // 840,000,000 micros back.
  return Timestamp{now.micros - minutes * kMinuteMicros};
}

Result<std::vector<std::string>> SongsOf(docs::Database& database, const std::string& artist) {
  query::Query songs;
  LV_ASSIGN_OR_RETURN(songs.collection, ResourcePath::ParseCollection("songs"));
  songs.filters.push_back({FieldPath({"artistID"}), query::Operator::kEqual, Value(artist)});
  LV_ASSIGN_OR_RETURN(std::vector<Document> found, database.RunQuery(songs));
  std::vector<std::string> ids;
  ids.reserve(found.size());
  for (const Document& song : found) ids.push_back(song.path.id());
  // An empty list is refused because the caller picks songs by index modulo the count, which would
  // divide by zero.
  if (ids.empty()) return FailedPrecondition("the demo news needs songs of " + artist);
  return ids;
}

Result<std::vector<std::string>> SupportersOf(docs::Database& database, const std::string& artist) {
  LV_ASSIGN_OR_RETURN(ResourcePath collection,
                      ResourcePath::ParseCollection("users/" + artist + "/fans"));
  LV_ASSIGN_OR_RETURN(std::vector<Document> fans, database.List(collection));
  std::vector<std::string> ids;
  ids.reserve(fans.size());
  for (const Document& fan : fans) ids.push_back(fan.path.id());
  // May be empty; Broadcast then writes four empty reaction arrays.
  return ids;
}

// Both sides of `follower` following `followed`, as the profile page writes them, and the
// follow's notification when an artist is followed.
Status Follow(Batch& batch, const std::string& follower, const std::string& followed,
              Timestamp at) {
  // Both sides get the same timestamp, so the following and followers entries agree.
  LV_RETURN_IF_ERROR(batch.Set("users/" + follower + "/following/" + followed,
                               Map{{"uid", followed}, {"followed_at", at}}));
  LV_RETURN_IF_ERROR(batch.Set("users/" + followed + "/followers/" + follower,
                               Map{{"uid", follower}, {"followed_at", at}}));
  return batch.Notify({.to_uid = followed, .sender_uid = follower, .tag = kFollowTag, .date = at});
}

// One broadcast with reactions from `reactors`, each holding one type in turn.
Status Broadcast(Batch& batch, const std::string& author, std::string text, Timestamp at,
                 const std::vector<std::string>& reactors) {
  // Reactor i gets type i mod 4: five reactors give flames, hearts, thumbs, party, then flames
  // again.
  static constexpr std::string_view kTypes[] = {"flames", "hearts", "thumbs", "party"};
  // All four arrays are written even when empty, so every broadcast carries each reaction field.
  Map lists{{"flames", Array{}}, {"hearts", Array{}}, {"thumbs", Array{}}, {"party", Array{}}};
  for (std::size_t i = 0; i < reactors.size(); ++i) {
    lists[std::string(kTypes[i % std::size(kTypes)])].array().emplace_back(reactors[i]);
  }
  const std::string id = GenerateUuidV4();
  Map fields{
      {"broadcastID", id}, {"broadcastText", std::move(text)}, {"date_added", at}, {"uid", author}};
  for (auto& [type, list] : lists) fields.emplace(type, std::move(list));
  return batch.Set("users/" + author + "/broadcasts/" + id, std::move(fields));
}

}  // namespace

Status SeedDemoNews(docs::Database& database, Clock& clock, const DemoNewsCast& cast) {
  // Index 1 of both lists is read below, for Theo and as the concert notice's sender.
  if (cast.artists.size() < 2 || cast.listeners.size() < 2) {
    return FailedPrecondition("the demo news needs two artists and two listeners");
  }
  const Timestamp now = clock.Now();
  const std::string& nova = cast.artists[0];
  const std::string& theo = cast.artists[1];
  const std::string& lena = cast.listeners[0];
  Batch batch;
  int minutes = 0;
  // Each call steps seven more minutes back: the first event is 7 minutes ago, the second 14, so
  // events written later look older.
  auto earlier = [&] { return MinutesBefore(now, minutes += 7); };

  // Everyone follows Theo B; every other listener follows Nova Reyes; Nova follows Theo.
  for (std::size_t i = 0; i < cast.listeners.size(); ++i) {
    LV_RETURN_IF_ERROR(Follow(batch, cast.listeners[i], theo, earlier()));
    // Odd indexes only; Lena at index 0 follows Nova separately below, so nobody follows Nova
    // twice.
    if (i % 2 == 1) LV_RETURN_IF_ERROR(Follow(batch, cast.listeners[i], nova, earlier()));
  }
  LV_RETURN_IF_ERROR(Follow(batch, nova, theo, earlier()));
  LV_RETURN_IF_ERROR(Follow(batch, lena, nova, earlier()));

  // Saves, concert plans and tickets for both artists; playlist additions and booking requests
  // come with the playlists and requests they announce (profiles/).
  for (const std::string& artist : cast.artists) {
    LV_ASSIGN_OR_RETURN(std::vector<std::string> songs, SongsOf(database, artist));
    for (std::size_t i = 0; i < cast.listeners.size(); ++i) {
      // Songs are reused in turn when listeners outnumber them: three listeners over two songs
      // save songs 0, 1, 0.
      const std::string& song = songs[i % songs.size()];
      const std::string& listener = cast.listeners[i];
      LV_RETURN_IF_ERROR(batch.Notify({.to_uid = artist,
                                       .sender_uid = listener,
                                       .tag = kSongSavedTag,
                                       .song_id = song,
                                       .artist_id = artist,
                                       .date = earlier()}));
    }
    LV_RETURN_IF_ERROR(batch.Notify({.to_uid = artist,
                                     .sender_uid = cast.listeners[1],
                                     .tag = kConcertTag,
                                     .artist_id = artist,
                                     .date = earlier()}));
    LV_RETURN_IF_ERROR(batch.Notify({.to_uid = artist,
                                     .sender_uid = lena,
                                     .tag = kTicketBoughtTag,
                                     .artist_id = artist,
                                     .date = earlier()}));
  }

  // Theo B has seen two of his followers and his first fans; the rest stays "+n".
  docs::Write seen;
  // An update of Theo's user record that sets tag1 to 2 and tag3 to 1 and leaves his other fields
  // alone.
  seen.kind = docs::Write::Kind::kUpdate;
  LV_ASSIGN_OR_RETURN(seen.path, ResourcePath::ParseDocument("users/" + theo));
  seen.updates.emplace_back(FieldPath({"tag1"}), Value(int64_t{2}));
  seen.updates.emplace_back(FieldPath({"tag3"}), Value(int64_t{1}));
  batch.writes.push_back(std::move(seen));

  // Fans come from the database, not the batch, so only those seeded before this call react.
  LV_ASSIGN_OR_RETURN(std::vector<std::string> theo_fans, SupportersOf(database, theo));
  LV_ASSIGN_OR_RETURN(std::vector<std::string> nova_fans, SupportersOf(database, nova));
  LV_RETURN_IF_ERROR(Broadcast(batch, theo,
                               "New single \"Night Drive\" drops Friday.\nThank you for "
                               "listening first!",
                               earlier(), theo_fans));
  // At most two fans; a list of zero or one is copied whole instead of read past its end.
  const std::vector<std::string> first_fans(
      theo_fans.begin(), theo_fans.begin() + std::min<std::ptrdiff_t>(2, std::ssize(theo_fans)));
  LV_RETURN_IF_ERROR(
      Broadcast(batch, theo, "Studio day. Which hook should stay?", earlier(), first_fans));
  LV_RETURN_IF_ERROR(Broadcast(batch, nova, "Rehearsals for the summer shows have started ☀️",
                               earlier(), nova_fans));
  // One commit for every write gathered above; only its status is returned.
  return database.Commit(std::move(batch.writes)).status();
}

}  // namespace lyravine::notifications
