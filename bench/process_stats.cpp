/*
 * Reads process figures from Linux /proc: resident memory from the status file's VmRSS line, and
 * the server binary beside this executable.
 */
#include "process_stats.h"

#include <fstream>
#include <string>

namespace lyravine::bench {

double ResidentMiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  // 0 when the file or its VmRSS line is missing.
  return 0;
}

std::filesystem::path ServerBinary() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "lyravine-server";
}

}  // namespace lyravine::bench
