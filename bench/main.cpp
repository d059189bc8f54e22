// Runs every benchmark in turn; each prints its figures against a baseline of the same run.
#include <sys/resource.h>

#include <cstdio>
#include <exception>
#include <filesystem>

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
void RunPrefixQueryBenchmark(const std::filesystem::path& data_dir, int64_t songs);
void RunColdStartBenchmark(const std::filesystem::path& loaded_dir, int64_t songs);
}  // namespace lyravine::bench

int main() {
  using namespace lyravine::bench;
  // The fan-out benchmark holds 10,000 sockets.
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
  try {
    RunCommitBenchmark();
    RunPointReadBenchmark();
    RunFanoutBenchmark();
    RunCommitStallBenchmark();
    RunFileTransferBenchmark();
    RunSignInBenchmark();
    RunRulesOverheadBenchmark();
    RunBroadcastReactionBenchmark();
    lyravine::testing::TempDir songs_dir;
    const int64_t songs = BenchSongCount();
    std::fprintf(stderr, "loading %lld songs for the query benchmarks\n",
                 static_cast<long long>(songs));
    LoadSongs(songs_dir.path(), songs);
    RunPrefixQueryBenchmark(songs_dir.path(), songs);
    RunColdStartBenchmark(songs_dir.path(), songs);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "benchmark failed: %s\n", e.what());
    return 1;
  }
  return 0;
}
