// Start-up of the host against a minimal GTK and WebKit program, in the same run: the time from
// process start to the access gate on screen (the baseline: to its page's load finishing) and
// the memory of the program with its WebKit processes once the page shows.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "process_tree.h"
#include "report.h"

namespace lyravine::bench {
namespace {

// Runs alternate between the two programs, after one unmeasured run of each that warms the
// disk cache and WebKit's own caches.
constexpr int kRuns = 7;
constexpr auto kReadyTimeout = std::chrono::seconds(30);
// Memory is read once the programs have settled after showing their page.
constexpr auto kSettle = std::chrono::seconds(1);
constexpr double kGoalRatio = 1.3;

struct StartSample {
  double ready_ms = 0;
  double pss_mib = 0;
};

StartSample RunOnce(const std::filesystem::path& binary) {
  ProcessUnderBench program(binary);
  StartSample sample;
  sample.ready_ms = program.WaitUntilReady(kReadyTimeout);
  std::this_thread::sleep_for(kSettle);
  sample.pss_mib = TreePssMiB(program.pid());
  return sample;
}

std::string Goal(double ratio) {
  return "ratio <= 1.3 (" + std::string(ratio <= kGoalRatio ? "met" : "missed") + ")";
}

}  // namespace

void RunHostStartBenchmark(const std::filesystem::path& host_probe,
                           const std::filesystem::path& baseline) {
  RunOnce(host_probe);
  RunOnce(baseline);
  std::vector<double> host_ms, baseline_ms, host_pss, baseline_pss;
  for (int run = 0; run < kRuns; ++run) {
    StartSample host = RunOnce(host_probe);
    StartSample plain = RunOnce(baseline);
    host_ms.push_back(host.ready_ms);
    host_pss.push_back(host.pss_mib);
    baseline_ms.push_back(plain.ready_ms);
    baseline_pss.push_back(plain.pss_mib);
  }
  const double ms = Percentile(host_ms, 50);
  const double plain_ms = Percentile(baseline_ms, 50);
  Report("host start to visible gate, median of " + std::to_string(kRuns), ms, "ms",
         "one-line GTK+WebKit page", plain_ms, "ms", ms / plain_ms, Goal(ms / plain_ms));
  const double pss = Percentile(host_pss, 50);
  const double plain_pss = Percentile(baseline_pss, 50);
  Report("host PSS with its WebKit processes, gate shown", pss, "MiB", "one-line GTK+WebKit page",
         plain_pss, "MiB", pss / plain_pss, Goal(pss / plain_pss));
}

}  // namespace lyravine::bench
