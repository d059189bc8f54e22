/*
 * Generates users and playlists from a generator seeded with a fixed value and writes them
 * directly into a store opened in this process, without going through the server.
 * LoadUsersAndPlaylists opens the database, fills "users" and then "playlists" from one shared
 * generator, and shuts the database down. Load splits each collection into several commits. Both
 * collections draw from the same stream in a fixed order, so the playlists depend on how many
 * users were drawn before them.
 */
#include "discovery_corpus.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "docs/database.h"
#include "song_corpus.h"

namespace lyravine::bench {
namespace {

// Cap on writes per commit: 1,250 users become commits of 500, 500 and 250.
constexpr int64_t kDocumentsPerCommit = 500;

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

Map UserFields(std::mt19937_64& random) {
  const std::string name = RandomTitle(random);
  // About one user in ten is an artist. Non-artists are always visible in search, and an artist is
  // hidden when the second draw is divisible by 5, so about one artist in five is hidden.
  const bool artist = random() % 10 == 0;
  return Map{
      {"name", name},
      {"name_lower", Lower(name)},
      {"isArtist", artist},
      {"isVisibleInSearch", !artist || random() % 5 != 0},
      {"followers", static_cast<int64_t>(random() % 100000)},
  };
}

Map PlaylistFields(std::mt19937_64& random) {
  const std::string name = RandomTitle(random);
  return Map{
      {"name", name},
      {"name_lower", Lower(name)},
      {"isPublic", random() % 2 == 0},
      {"ownerID", "user" + std::to_string(random() % 200000)},
      {"songCount", static_cast<int64_t>(random() % 60)},
  };
}

void Load(docs::Database& database, const char* collection_name, const char* id_prefix,
          int64_t count, const std::function<Map()>& fields) {
  // The names passed in are fixed literals, so value() is not expected to meet a parse failure.
  const auto collection = ResourcePath::ParseCollection(collection_name).value();
  for (int64_t first = 0; first < count; first += kDocumentsPerCommit) {
    std::vector<docs::Write> writes;
    for (int64_t i = first; i < std::min(count, first + kDocumentsPerCommit); ++i) {
      docs::Write write;
      write.path = collection.Child(id_prefix + std::to_string(i));
      write.fields = fields();
      writes.push_back(std::move(write));
    }
    auto committed = database.Commit(std::move(writes));
    // The first failing batch throws, and the batches before it stay committed in the store.
    if (!committed.ok()) throw std::runtime_error(committed.status().ToString());
  }
}

}  // namespace

void LoadUsersAndPlaylists(const std::filesystem::path& data_dir, int64_t users,
                           int64_t playlists) {
  auto database = docs::Database::Open({.data_dir = data_dir});
  if (!database.ok()) throw std::runtime_error(database.status().ToString());
  // The fixed seed makes every run with the same counts produce the same documents.
  std::mt19937_64 random(43);
  Load(**database, "users", "user", users, [&] { return UserFields(random); });
  Load(**database, "playlists", "playlist", playlists, [&] { return PlaylistFields(random); });
  (*database)->Shutdown();
}

}  // namespace lyravine::bench
