// Demo concerts for the nearby search: thirty tour dates around Berlin, Hamburg, London and New
// York, from a few to about 150 km out, made concerts by the trigger's own code (the seed writes
// without a running service). They go to the artists who have no tour dates yet, among them
// four touring artists this seed adds (the profile demo's artists keep exactly their own tour
// dates); every tour date in the store, theirs included, gets its concert.
#pragma once

#include <string>

#include "core/clock.h"
#include "core/status.h"
#include "docs/database.h"
#include "files/object_store.h"

namespace lyravine::concerts {

// Runs after every area that adds artists or tour dates. Dates follow `clock`: one concert started
// three minutes ago, one is a month and more away, the rest within four weeks. `public_url` is the
// base of the flyers' addresses.
Status SeedConcerts(docs::Database& database, files::ObjectStore& objects, Clock& clock,
                    const std::string& public_url);

}  // namespace lyravine::concerts
