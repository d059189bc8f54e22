// Baselines measured on raw SQLite with the same settings the service's store uses
// (WAL journal, synchronous=FULL), so the service's figures read as ratios against them.
#pragma once

#include <filesystem>
#include <vector>

namespace lyravine::bench {

// Single-row INSERT commits, one transaction each, sequentially: commits per second.
double RawSqliteCommitsPerSecond(const std::filesystem::path& dir, int commits);

// Point SELECTs by primary key on a table of `rows` rows: the latency of each, in ms.
std::vector<double> RawSqlitePointReadMillis(const std::filesystem::path& dir, int rows, int reads);

}  // namespace lyravine::bench
