// The community demo of `seed --demo`: twelve creatives without accounts in all six categories,
// with pictures, profiles and user records; several of them liked the demo listener (one passed),
// so a right swipe by the listener matches at once; the listener's match with a producer and an
// unread conversation; and beats in several genres with audio, covers, likes and plays, some by
// Theo B with requests from Gold members. Everything is written with service rights; the genres
// trigger's code runs afterwards, as the service would run it (the seed runs no triggers).
#pragma once

#include <string>

#include "core/clock.h"
#include "core/status.h"
#include "docs/database.h"
#include "files/object_store.h"

namespace lyravine::community {

struct DemoCommunityCast {
  std::string listener;  // uid of the demo listener
  std::string listener_name;
  std::string theo;  // uid of the demo artist Theo B
  std::string theo_artist_name;
  std::string public_url;  // the base of the download addresses
};

// Times follow `clock`: the match three days back, the conversation two days back, beats from
// the last three weeks.
Status SeedCommunity(docs::Database& database, files::ObjectStore& objects, Clock& clock,
                     const DemoCommunityCast& cast);

}  // namespace lyravine::community
