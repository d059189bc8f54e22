/*
 * Gathers demo writes into one batch that is committed at once, and finds a demo artist's songs by
 * title. Set and Merge turn fields into a set write through docs::SetWrite, and Merge marks it to
 * merge every given field. Notify appends each write NotificationWrites files for a notification,
 * so a notification lands in the same commit as the writes queued beside it. SongsByTitle builds
 * the map that SongTitled reads.
 */
#include "profiles/demo_writes.h"

#include <utility>

#include "docs/set_write.h"

namespace lyravine::profiles {

// A separator goes in only once the path is non-empty: {"songs", "s1"} gives "songs/s1", and a
// leading empty segment adds nothing.
std::string PathOf(std::initializer_list<std::string_view> segments) {
  std::string path;
  for (std::string_view segment : segments) {
    if (!path.empty()) path += '/';
    path += segment;
  }
  return path;
}

Status DemoBatch::Set(const std::string& path, Map fields) {
  LV_ASSIGN_OR_RETURN(docs::Write write, docs::SetWrite(path, std::move(fields)));
  writes.push_back(std::move(write));
  return Status::Ok();
}

Status DemoBatch::Merge(const std::string& path, Map fields) {
  LV_ASSIGN_OR_RETURN(docs::Write write, docs::SetWrite(path, std::move(fields)));
  write.merge = docs::Write::Merge::kAll;
  writes.push_back(std::move(write));
  return Status::Ok();
}

Status DemoBatch::Notify(const notifications::Notification& notification) {
  LV_ASSIGN_OR_RETURN(std::vector<docs::Write> filed,
                      notifications::NotificationWrites(notification));
  for (docs::Write& write : filed) writes.push_back(std::move(write));
  return Status::Ok();
}

Status DemoBatch::Commit(docs::Database& database) {
  // std::exchange empties the batch before the commit runs, so it is empty afterwards even when
  // the commit fails; only the commit's status is returned.
  return database.Commit(std::exchange(writes, {})).status();
}

Result<std::map<std::string, DemoSong>> SongsByTitle(docs::Database& database,
                                                     const std::string& artist) {
  query::Query songs;
  LV_ASSIGN_OR_RETURN(songs.collection, ResourcePath::ParseCollection("songs"));
  songs.filters.push_back({FieldPath({"artistID"}), query::Operator::kEqual, Value(artist)});
  LV_ASSIGN_OR_RETURN(std::vector<Document> found, database.RunQuery(songs));
  if (found.empty()) return FailedPrecondition("the profile demo needs songs of " + artist);
  std::map<std::string, DemoSong> by_title;
  for (const Document& song : found) {
    auto title = song.fields.find("title");
    // Songs without a string title are skipped; when two share a title, the later one in the
    // query's result replaces the earlier.
    if (title == song.fields.end() || !title->second.is_string()) continue;
    by_title[title->second.string()] = DemoSong{song.path.id(), artist};
  }
  return by_title;
}

Result<DemoSong> SongTitled(const std::map<std::string, DemoSong>& songs,
                            const std::string& title) {
  auto found = songs.find(title);
  if (found == songs.end()) return FailedPrecondition("the demo catalogue has no song " + title);
  return found->second;
}

}  // namespace lyravine::profiles
