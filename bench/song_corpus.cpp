/*
 * Generates a song corpus from seeded random numbers: RandomTitle builds consonant-vowel titles,
 * SongFields turns a title into a song's field map, and LoadSongs commits batches of them into a
 * store in data_dir. Titles and fields draw from one generator in a fixed order, so the same seed
 * and count give the same corpus. BenchSongCount picks the corpus size from the environment.
 */
#include "song_corpus.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "docs/database.h"

namespace lyravine::bench {
namespace {

// Titles are words of consonant-vowel syllables: 100 syllables, so a four-letter prefix
// selects about one title in ten thousand, as a typed search would.
constexpr std::string_view kConsonants = "bcdfghjklmnprstvwxyz";
constexpr std::string_view kVowels = "aeiou";
constexpr std::array<const char*, 5> kGenres = {"Pop", "Rock", "Jazz", "House", "Soul"};
constexpr int kSongsPerCommit = 500;

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

std::string RandomTitle(std::mt19937_64& random) {
  std::string title;
  // 2 + random() % 3 gives two to four words; with one to three syllables each, titles run from
  // "Ba Tu" to twelve-letter words.
  const int words = 2 + static_cast<int>(random() % 3);
  for (int w = 0; w < words; ++w) {
    std::string word;
    const int syllables = 1 + static_cast<int>(random() % 3);
    for (int s = 0; s < syllables; ++s) {
      word += kConsonants[random() % kConsonants.size()];
      word += kVowels[random() % kVowels.size()];
    }
    // Capitalizes each word's first letter; title_lower undoes this for searches.
    word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
    if (!title.empty()) title += ' ';
    title += word;
  }
  return title;
}

Map SongFields(const std::string& title, std::mt19937_64& random, int64_t index) {
  // Genre, artist, preRelease, isInAlbum and streams each take one number after the title's, so
  // reordering them changes every later song.
  const std::string genre = kGenres[random() % kGenres.size()];
  const std::string artist = "artist" + std::to_string(random() % 5000);
  // About one song in ten is preRelease and one in three isInAlbum; date_added rises by 1000 per
  // index from a fixed start, so later songs are newer.
  return Map{
      {"title", title},
      {"title_lower", Lower(title)},
      {"artist", artist},
      {"artistID", artist},
      {"genre", genre},
      {"genre_lower", Lower(genre)},
      {"preRelease", random() % 10 == 0},
      {"isInAlbum", random() % 3 == 0},
      {"explicit", false},
      {"songURL", "https://files.example/songs/" + std::to_string(index)},
      {"date_added", Timestamp{1700000000000000 + index * 1000}},
      {"streams", static_cast<int64_t>(random() % 100000)},
  };
}

void LoadSongs(const std::filesystem::path& data_dir, int64_t count) {
  auto database = docs::Database::Open({.data_dir = data_dir});
  if (!database.ok()) throw std::runtime_error(database.status().ToString());
  std::mt19937_64 random(42);
  const auto collection = ResourcePath::ParseCollection("songs").value();
  for (int64_t first = 0; first < count; first += kSongsPerCommit) {
    std::vector<docs::Write> writes;
    // The last batch stops at count: 1200 songs commit as 500, 500 and 200.
    for (int64_t i = first; i < std::min(count, first + kSongsPerCommit); ++i) {
      docs::Write write;
      write.path = collection.Child("song" + std::to_string(i));
      write.fields = SongFields(RandomTitle(random), random, i);
      writes.push_back(std::move(write));
    }
    auto committed = (*database)->Commit(std::move(writes));
    if (!committed.ok()) throw std::runtime_error(committed.status().ToString());
    // Prints every 200 commits, that is every 100,000 songs, giving the index of the batch's first
    // song.
    if ((first / kSongsPerCommit) % 200 == 0) {
      std::fprintf(stderr, "  loaded %lld of %lld songs\n", static_cast<long long>(first),
                   static_cast<long long>(count));
    }
  }
  (*database)->Shutdown();
}

int64_t BenchSongCount() {
  const char* configured = std::getenv("LYRAVINE_BENCH_SONGS");
  // atoll yields 0 for text that is not a number, and LoadSongs then writes no songs.
  return configured != nullptr ? std::atoll(configured) : 1000000;
}

}  // namespace lyravine::bench
