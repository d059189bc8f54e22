// Demo data of the news between people: follows, notifications with seen counters that leave
// some news unread (playlist additions and booking requests come with their records, from
// profiles/), and broadcasts with reactions from the author's supporters.
#pragma once

#include <string>
#include <vector>

#include "core/clock.h"
#include "core/status.h"
#include "docs/database.h"

namespace lyravine::notifications {

struct DemoNewsCast {
  std::vector<std::string> artists;    // uids; at least two
  std::vector<std::string> listeners;  // uids, the main listener first; at least two
};

// Runs after the catalogue and the supporters are seeded: notifications name the artists' songs,
// and only an artist's supporters react to the artist's broadcasts.
Status SeedDemoNews(docs::Database& database, Clock& clock, const DemoNewsCast& cast);

}  // namespace lyravine::notifications
