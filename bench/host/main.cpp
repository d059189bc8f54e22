// The desktop host's benchmarks; each figure is printed against a baseline of the same run.
// Run under a display (`xvfb-run -a`): the start-up benchmark opens real windows.
#include <cstdio>
#include <exception>
#include <filesystem>

namespace lyravine::bench {
void RunHostStartBenchmark(const std::filesystem::path& host_probe,
                           const std::filesystem::path& baseline);
void RunAssetServingBenchmark();
}  // namespace lyravine::bench

int main() {
  const std::filesystem::path bin = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  try {
    lyravine::bench::RunAssetServingBenchmark();
    lyravine::bench::RunHostStartBenchmark(bin / "host_bench_probe", bin / "host_bench_baseline");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "host benchmark failed: %s\n", e.what());
    return 1;
  }
  return 0;
}
