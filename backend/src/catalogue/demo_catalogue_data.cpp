/*
 * Holds the demo catalogue's content as two tables, each built once and handed out by reference:
 * two albums and thirteen songs, all by the demo artists at indices 0 and 1. Songs name their
 * artist and album by index. In these tables each album song has the same artist as its album. The
 * seven singles carry their own cover design, while the six album songs leave it at its default.
 * Twelve songs are released at seeding, and one, with release_in_days of 3, is a pre-release.
 */
#include "catalogue/demo_catalogue_data.h"

namespace lyravine::catalogue {
namespace {

// Positions in the list of demo artists (DemoCatalogueCast::artists). Index 0 owns the Pop album
// and index 1 owns the Hip-Hop album.
constexpr int kNova = 0;
constexpr int kTheo = 1;

}  // namespace

// Built on the first call as a function-local static, which C++ initialises once even with
// concurrent callers, so the returned reference stays valid for the rest of the program. A song's
// album field indexes this vector, so reordering it moves songs between albums. Each cover lists
// from, to and ink in CoverDesign's order, then the motif.
const std::vector<DemoAlbumSpec>& DemoAlbums() {
  static const std::vector<DemoAlbumSpec> kAlbums = {
      {kNova,
       "Midnight Atlas",
       "Pop",
       {{24, 30, 78}, {120, 60, 160}, {255, 214, 120}, CoverMotif::kRings}},
      {kTheo,
       "Concrete Bloom",
       "Hip-Hop",
       {{60, 60, 64}, {190, 90, 60}, {120, 220, 150}, CoverMotif::kDots}},
  };
  return kAlbums;
}

// Entries use designated initialisers, which must follow DemoSongSpec's member order. Omitted
// members keep their defaults: without .album a song is a single (-1), without .lyrics or
// .featured_artists those stay empty, and without .release_in_days it is released at seeding.
const std::vector<DemoSongSpec>& DemoSongs() {
  // Every key lies within 0 to 11, and every progression within 0 to 4, one row of melody.cpp's
  // five-row table each. Every seed differs, so no two songs share a melody. A song's genre may
  // differ from its album's, as with the Soul track on the Hip-Hop album.
  static const std::vector<DemoSongSpec> kSongs = {
      {.artist = kNova,
       .title = "Golden Hour Drive",
       .genre = "Pop",
       .written_by = "Nova Reyes",
       .produced_by = "Nova Reyes",
       .lyrics = "Windows down, the sun is low\nEvery light turns gold",
       .melody = {.key = 2, .tempo_bpm = 104, .progression = 0, .seed = 11, .seconds = 62},
       .cover = {{255, 170, 60}, {200, 60, 90}, {255, 240, 200}, CoverMotif::kSun}},
      {.artist = kNova,
       .title = "Paper Planets",
       .genre = "Pop",
       .featured_artists = "Theo B",
       .written_by = "Nova Reyes, Theo Brandt",
       .produced_by = "Theo B",
       .melody = {.key = 7, .tempo_bpm = 112, .progression = 3, .seed = 23, .seconds = 48},
       .cover = {{90, 200, 230}, {30, 60, 140}, {250, 250, 250}, CoverMotif::kDots}},
      {.artist = kNova,
       .title = "Velvet Static",
       .genre = "Electronic",
       .written_by = "Nova Reyes",
       .produced_by = "Mara Lind",
       .melody =
           {.key = 9, .minor = true, .tempo_bpm = 120, .progression = 2, .seed = 37, .seconds = 75},
       .cover = {{40, 10, 60}, {220, 40, 160}, {80, 230, 255}, CoverMotif::kStripes}},
      {.artist = kNova,
       .album = 0,
       .title = "Northbound",
       .genre = "Pop",
       .written_by = "Nova Reyes",
       .produced_by = "Nova Reyes",
       .melody = {.key = 0, .tempo_bpm = 96, .progression = 1, .seed = 41, .seconds = 55}},
      {.artist = kNova,
       .album = 0,
       .title = "Lanterns",
       .genre = "Pop",
       .written_by = "Nova Reyes",
       .produced_by = "Mara Lind",
       .lyrics = "Hang the lanterns on the line\nWe will find our way by nine",
       .melody = {.key = 5, .tempo_bpm = 88, .progression = 4, .seed = 53, .seconds = 90}},
      {.artist = kNova,
       .album = 0,
       .title = "City of Glass",
       .genre = "Pop",
       .written_by = "Nova Reyes",
       .produced_by = "Nova Reyes",
       .melody = {.key = 4,
                  .minor = true,
                  .tempo_bpm = 100,
                  .progression = 0,
                  .seed = 67,
                  .seconds = 47}},
      {.artist = kTheo,
       .title = "Brick by Brick",
       .genre = "Hip-Hop",
       .written_by = "Theo Brandt",
       .produced_by = "Theo B",
       .explicit_content = true,
       .melody =
           {.key = 3, .minor = true, .tempo_bpm = 88, .progression = 2, .seed = 71, .seconds = 58},
       .cover = {{30, 30, 30}, {160, 40, 40}, {240, 200, 80}, CoverMotif::kStripes}},
      {.artist = kTheo,
       .title = "Late Train Home",
       .genre = "Lounge",
       .written_by = "Theo Brandt",
       .produced_by = "Theo B",
       .melody = {.key = 10, .tempo_bpm = 76, .progression = 1, .seed = 83, .seconds = 70},
       .cover = {{20, 40, 70}, {200, 150, 90}, {255, 230, 170}, CoverMotif::kRings}},
      {.artist = kTheo,
       .title = "Rooftop Cipher",
       .genre = "Hip-Hop",
       .featured_artists = "Nova Reyes",
       .written_by = "Theo Brandt, Nova Reyes",
       .produced_by = "Theo B",
       .melody =
           {.key = 8, .minor = true, .tempo_bpm = 92, .progression = 3, .seed = 97, .seconds = 45},
       .cover = {{110, 200, 120}, {20, 70, 60}, {250, 250, 210}, CoverMotif::kSun}},
      {.artist = kTheo,
       .album = 1,
       .title = "Bloom",
       .genre = "Hip-Hop",
       .written_by = "Theo Brandt",
       .produced_by = "Theo B",
       .melody = {.key = 1, .tempo_bpm = 90, .progression = 4, .seed = 101, .seconds = 52}},
      {.artist = kTheo,
       .album = 1,
       .title = "Streetlight Psalms",
       .genre = "Hip-Hop",
       .written_by = "Theo Brandt",
       .produced_by = "Theo B",
       .lyrics = "Streetlights hum a quiet hymn\nConcrete blooms where the day grows dim",
       .melody = {.key = 6,
                  .minor = true,
                  .tempo_bpm = 84,
                  .progression = 0,
                  .seed = 113,
                  .seconds = 64}},
      {.artist = kTheo,
       .album = 1,
       .title = "Sunday Loops",
       .genre = "Soul",
       .written_by = "Theo Brandt",
       .produced_by = "Theo B",
       .melody = {.key = 11, .tempo_bpm = 80, .progression = 2, .seed = 127, .seconds = 50}},
      // Announced in Theo's broadcast: on his profile, locked until its release.
      {.artist = kTheo,
       .title = "Night Drive",
       .genre = "Hip-Hop",
       .written_by = "Theo Brandt",
       .produced_by = "Theo B",
       .melody =
           {.key = 4, .minor = true, .tempo_bpm = 92, .progression = 1, .seed = 131, .seconds = 56},
       .cover = {{10, 10, 40}, {90, 40, 160}, {255, 210, 120}, CoverMotif::kRings},
       .release_in_days = 3},
  };
  return kSongs;
}

}  // namespace lyravine::catalogue
