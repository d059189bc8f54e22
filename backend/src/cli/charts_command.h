// `lyravine-server charts compute [--week W] [--data DIR]`: publishes the weekly charts of
// week W (default: the week due now, see charts/chart_job.h) on a stopped data directory, then
// refreshes the playlist scores, and prints what it did as one JSON line.
#pragma once

#include <string>
#include <vector>

namespace lyravine::cli {

// Runs the arguments after "charts". Returns 0 on success (also when the week counted nothing
// and so published nothing), 1 when the run fails (the error on stderr), 2 for a usage error
// or a malformed week.
int RunChartsCommand(const std::vector<std::string>& args);

}  // namespace lyravine::cli
