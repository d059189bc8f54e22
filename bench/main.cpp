// Runs every benchmark in turn; each prints its figures against a baseline of the same run.
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string_view>
#include <vector>

#include "song_corpus.h"
#include "temp_dir.h"

namespace lyravine::bench {
void RunCommitBenchmark();
void RunPointReadBenchmark();
void RunFanoutBenchmark();
void RunCommitStallBenchmark();
void RunFileTransferBenchmark();
void RunSignInBenchmark();
void RunRulesOverheadBenchmark();
void RunBroadcastReactionBenchmark();
void RunCheckoutBenchmark();
void RunChartJobBenchmark();
void RunVoiceRelayBenchmark();
void RunPrefixQueryBenchmark(const std::filesystem::path& data_dir, int64_t songs);
void RunColdStartBenchmark(const std::filesystem::path& loaded_dir, int64_t songs);
void RunExploreSearchBenchmark(const std::filesystem::path& data_dir, int64_t songs);
}  // namespace lyravine::bench

namespace {

using lyravine::bench::BenchSongCount;
using lyravine::bench::LoadSongs;

// The song-corpus benchmarks share one loaded store, which takes a few minutes.
void RunQueryBenchmarks() {
  lyravine::testing::TempDir songs_dir;
  const int64_t songs = BenchSongCount();
  std::fprintf(stderr, "loading %lld songs for the query benchmarks\n",
               static_cast<long long>(songs));
  LoadSongs(songs_dir.path(), songs);
  lyravine::bench::RunPrefixQueryBenchmark(songs_dir.path(), songs);
  lyravine::bench::RunColdStartBenchmark(songs_dir.path(), songs);
  // Adds users and playlists to the store, so it runs after the song-only benchmarks.
  lyravine::bench::RunExploreSearchBenchmark(songs_dir.path(), songs);
}

struct Benchmark {
  const char* name;
  void (*run)();
};

constexpr Benchmark kBenchmarks[] = {
    {"commit", lyravine::bench::RunCommitBenchmark},
    {"point-read", lyravine::bench::RunPointReadBenchmark},
    {"fanout", lyravine::bench::RunFanoutBenchmark},
    {"commit-stall", lyravine::bench::RunCommitStallBenchmark},
    {"file-transfer", lyravine::bench::RunFileTransferBenchmark},
    {"sign-in", lyravine::bench::RunSignInBenchmark},
    {"rules-overhead", lyravine::bench::RunRulesOverheadBenchmark},
    {"broadcast-reactions", lyravine::bench::RunBroadcastReactionBenchmark},
    {"checkout", lyravine::bench::RunCheckoutBenchmark},
    {"chart-job", lyravine::bench::RunChartJobBenchmark},
    {"voice-relay", lyravine::bench::RunVoiceRelayBenchmark},
    {"queries", RunQueryBenchmarks},
};

}  // namespace

// `lyravine-bench` runs every benchmark; `lyravine-bench NAME...` only those named.
int main(int argc, char** argv) {
  // The fan-out benchmark holds 10,000 sockets.
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
  const std::vector<std::string_view> wanted(argv + 1, argv + argc);
  try {
    for (const Benchmark& benchmark : kBenchmarks) {
      if (wanted.empty() ||
          std::find(wanted.begin(), wanted.end(), benchmark.name) != wanted.end()) {
        benchmark.run();
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "benchmark failed: %s\n", e.what());
    return 1;
  }
  return 0;
}
