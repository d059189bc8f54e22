// Song-shaped documents for the query benchmarks, generated from a fixed seed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "core/value.h"

namespace lyravine::bench {

// A title of two to four words of one to three syllables, e.g. "Kora Veli Su".
std::string RandomTitle(std::mt19937_64& random);

// The fields of one song document with the given title.
Map SongFields(const std::string& title, std::mt19937_64& random, int64_t index);

// Writes `count` songs into the collection "songs" of a store in `data_dir`, 500 per commit.
void LoadSongs(const std::filesystem::path& data_dir, int64_t count);

// How many songs the query benchmarks use: LYRAVINE_BENCH_SONGS, else 1,000,000.
int64_t BenchSongCount();

}  // namespace lyravine::bench
