// The demo catalogue of `seed --demo`: for the two demo artists, twelve published songs with
// generated audio, previews and covers, two albums, a library for every demo person with some
// songs in the listener's, and the listener as a fan of the first artist, so that one artist's
// songs play in full for the listener and the other's as previews.
#pragma once

#include <string>
#include <vector>

#include "cli/demo_seed.h"
#include "core/clock.h"
#include "docs/database.h"
#include "files/object_store.h"

namespace lyravine::cli {

// The sample rate of the generated audio and previews.
inline constexpr int kDemoSampleRate = 22050;

// Writes the catalogue for `people` (the listener first, then the two artists), with service
// rights. Objects are stored as their artist's uploads; the records carry download addresses
// under `public_url` ("http://host:port").
Status SeedDemoCatalogue(docs::Database& database, files::ObjectStore& objects, Clock& clock,
                         const std::vector<DemoPerson>& people, const std::string& public_url);

}  // namespace lyravine::cli
