// The demo catalogue's content: songs and albums of the two demo artists, each song with the
// recipe of its generated music and each single and album with the design of its cover. Six
// genres (Pop, Hip-Hop, Electronic, Soul, Lounge, R&B) have three or more released songs by
// both artists.
#pragma once

#include <string>
#include <vector>

#include "catalogue/demo_media/cover_art.h"
#include "catalogue/demo_media/melody.h"

namespace lyravine::catalogue {

struct DemoAlbumSpec {
  int artist = 0;  // index among the demo artists
  std::string name;
  std::string genre;
  CoverDesign cover;
};

struct DemoSongSpec {
  int artist = 0;  // index among the demo artists
  int album = -1;  // index into DemoAlbums(), or -1 for a single
  std::string title;
  std::string genre;
  std::string featured_artists;  // empty when the song has no features
  std::string written_by;
  std::string produced_by;
  std::string lyrics;  // empty when the artist added none
  bool explicit_content = false;
  MelodyRecipe melody;
  CoverDesign cover;        // singles only; album songs show the album's cover
  int release_in_days = 0;  // above 0: a pre-release, released that many days after seeding
};

const std::vector<DemoAlbumSpec>& DemoAlbums();
const std::vector<DemoSongSpec>& DemoSongs();

}  // namespace lyravine::catalogue
