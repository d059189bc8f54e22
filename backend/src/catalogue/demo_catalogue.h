// The demo catalogue of `seed --demo`: for the two demo artists, published songs in six genres
// with generated audio, previews and covers, one pre-release, two albums, and a library for every
// demo person with some songs in the listener's. Who supports whom is the payments area's demo data
// (payments/demo_payments.h).
#pragma once

#include <string>
#include <vector>

#include "core/clock.h"
#include "core/status.h"
#include "docs/database.h"
#include "files/object_store.h"

namespace lyravine::catalogue {

// The sample rate of the generated audio and previews.
inline constexpr int kDemoSampleRate = 22050;

struct DemoArtist {
  std::string uid;
  std::string artist_name;
};

// The demo people the catalogue is made for; their accounts and user records exist already.
struct DemoCatalogueCast {
  std::string listener;               // the listener's uid
  std::vector<DemoArtist> artists;    // the two demo artists
  std::vector<std::string> everyone;  // every demo person's uid, each of whom gets a library
};

// Writes the catalogue for `cast`, with service rights; failed-precondition without a listener
// and two artists. Objects are stored as their artist's uploads; the records carry download
// addresses under `public_url` ("http://host:port").
Status SeedDemoCatalogue(docs::Database& database, files::ObjectStore& objects, Clock& clock,
                         const DemoCatalogueCast& cast, const std::string& public_url);

}  // namespace lyravine::catalogue
