// The Inner Circle of `seed --demo`: Nova Reyes's hub, open to her premium fans (the payments
// demo's), personalised with a header picture, an accent and the "midnight" background; three
// drops with generated pictures and https order links; two exclusive songs and an early-access
// song whose window spans the present; an open vote with ballots and an older closed one; a
// diary with a text, an image, a voice note and a short video with its still, with reactions.
// Every counter matches its records, and the public summary is written as the triggers would.
#pragma once

#include <string>
#include <vector>

#include "core/clock.h"
#include "core/status.h"
#include "docs/database.h"
#include "files/object_store.h"

namespace lyravine::inner_circle {

struct DemoInnerCircleCast {
  std::string nova;                       // the artist's uid
  std::string nova_name;                  // her artist name
  std::vector<std::string> premium_fans;  // at least two of her premium fans
  std::string public_url;                 // the base of download addresses
};

// Writes the hub with service rights; objects are stored as Nova's uploads.
// failed-precondition with fewer than two premium fans.
Status SeedDemoInnerCircle(docs::Database& database, files::ObjectStore& objects, Clock& clock,
                           const DemoInnerCircleCast& cast);

}  // namespace lyravine::inner_circle
