// Demo data of what profile pages show: pinned songs, links and the donation page, tour dates
// with a flyer, booking requests, merch with pictures, and the listener's playlists and
// favourites. Everything is written as the client's own flows write it, with the back-reference
// records and notifications those flows file, so every demo notification has its cause.
#pragma once

#include <string>
#include <vector>

#include "core/clock.h"
#include "core/status.h"
#include "docs/database.h"
#include "files/object_store.h"

namespace lyravine::profiles {

struct DemoProfilesCast {
  std::string listener;             // owns the demo playlists and favourites
  std::string nova;                 // accepts bookings, sells merch, a member of a playlist
  std::string theo;                 // pins a pre-release, takes donations
  std::vector<std::string> others;  // further listeners: they like and book; at least two
  std::string public_url;           // the base of download addresses
};

// Runs after the catalogue: pins and playlists name the artists' songs by title.
Status SeedDemoArtistPages(docs::Database& database, files::ObjectStore& objects, Clock& clock,
                           const DemoProfilesCast& cast);
Status SeedDemoPlaylists(docs::Database& database, Clock& clock, const DemoProfilesCast& cast);

}  // namespace lyravine::profiles
