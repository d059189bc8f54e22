// The listening parties of `seed --demo`, both hosted by the demo artist "Nova Reyes" (found in
// the demo catalogue's user records) with her released songs:
//
// - a paid party (4,99 €, up to 100 people) three days ahead, for buying a ticket, setting a
//   reminder and counting down;
// - a free party that is live: created scheduled and started through the same code as
//   `startListeningPartyV2`, so it has its voice token; four songs, playback "idle" and voice
//   closed, so the host starts the music (a seeded start time would lie past the songs' ends).
//
// Nobody holds a ticket or takes part yet.
#pragma once

#include "core/clock.h"
#include "core/status.h"
#include "docs/database.h"

namespace lyravine::parties {

// Writes both parties with service rights; failed-precondition when the demo catalogue has no
// "Nova Reyes" or fewer than four released songs of hers.
Status SeedDemoParties(docs::Database& database, Clock& clock);

}  // namespace lyravine::parties
