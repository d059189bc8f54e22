// Percentiles and the one-line report every benchmark prints.
#pragma once

#include <string>
#include <vector>

namespace lyravine::bench {

// The p-th percentile (0..100) of `samples` by nearest rank; sorts a copy.
double Percentile(std::vector<double> samples, double p);

// Prints "name: value unit | baseline: value unit | ratio: r | goal: text" on one line, so
// every figure is read against a baseline measured in the same run.
void Report(const std::string& name, double value, const std::string& unit,
            const std::string& baseline_name, double baseline, const std::string& baseline_unit,
            double ratio, const std::string& goal);

}  // namespace lyravine::bench
