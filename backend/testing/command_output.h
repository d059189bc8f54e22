// Runs an operator command of the server binary to completion and keeps what it printed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace lyravine::testing {

struct CommandOutput {
  int exit_code = -1;  // -1 when the command did not exit normally or took over 30 s
  std::string out;     // stdout; stderr is discarded
};

CommandOutput RunForOutput(const std::filesystem::path& binary,
                           const std::vector<std::string>& args);

}  // namespace lyravine::testing
