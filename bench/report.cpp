/*
 * Computes nearest-rank percentiles and prints each benchmark figure with its baseline, ratio and
 * goal on one flushed line.
 */
#include "report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace lyravine::bench {

double Percentile(std::vector<double> samples, double p) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  // Rank is ceil(p percent of n): p50 of 5 samples gives rank 3, the middle value; p of 0 clamps
  // to rank 1, the smallest.
  const auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * samples.size()));
  return samples[std::clamp<std::size_t>(rank, 1, samples.size()) - 1];
}

void Report(const std::string& name, double value, const std::string& unit,
            const std::string& baseline_name, double baseline, const std::string& baseline_unit,
            double ratio, const std::string& goal) {
  std::printf("%-58s %12.3f %-8s | baseline %s: %.3f %s | ratio %.2f | goal %s\n", name.c_str(),
              value, unit.c_str(), baseline_name.c_str(), baseline, baseline_unit.c_str(), ratio,
              goal.c_str());
  std::fflush(stdout);
}

}  // namespace lyravine::bench
