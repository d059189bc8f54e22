// Users and playlists for the discovery benchmarks, generated from a fixed seed; named like the
// songs of the song corpus, so that one typed prefix selects from all three collections.
#pragma once

#include <cstdint>
#include <filesystem>

namespace lyravine::bench {

// Writes `users` documents into "users" (one in ten an artist, some of those hidden from
// search) and `playlists` into "playlists" (half public) of the store in `data_dir`.
void LoadUsersAndPlaylists(const std::filesystem::path& data_dir, int64_t users, int64_t playlists);

}  // namespace lyravine::bench
