// `lyravine-server payments list [--data DIR]`: the payment ledger, one JSON line per payment,
// oldest first, read with service rights from the data directory.
#pragma once

#include <string>
#include <vector>

namespace lyravine::cli {

// Runs the arguments after "payments". Returns 0 on success, 1 when the command fails (the
// error on stderr), 2 for a usage error.
int RunPaymentsCommand(const std::vector<std::string>& args);

}  // namespace lyravine::cli
