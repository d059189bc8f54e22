// The pieces the profile demo data is written with: one batch of writes that files
// notifications with their causes, and the demo songs looked up by title.
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/status.h"
#include "docs/database.h"
#include "docs/write.h"
#include "notifications/notification_writes.h"

namespace lyravine::profiles {

struct DemoBatch {
  std::vector<docs::Write> writes;

  Status Set(const std::string& path, Map fields);
  // Sets only the given fields, keeping the rest of the document.
  Status Merge(const std::string& path, Map fields);
  Status Notify(const notifications::Notification& notification);
  Status Commit(docs::Database& database);
};

// A document or object path from its segments, joined with "/".
std::string PathOf(std::initializer_list<std::string_view> segments);

struct DemoSong {
  std::string id;
  std::string artist_id;
};

// Every song of `artist`, by title; failed-precondition when the artist has none.
Result<std::map<std::string, DemoSong>> SongsByTitle(docs::Database& database,
                                                     const std::string& artist);

// The song called `title` among `songs`; failed-precondition names a title the catalogue lacks.
Result<DemoSong> SongTitled(const std::map<std::string, DemoSong>& songs, const std::string& title);

}  // namespace lyravine::profiles
