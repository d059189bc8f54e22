// The real `lyravine-server` binary as a child process, for integration tests.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace lyravine::testing {

class ServerProcess {
 public:
  // Runs `binary serve --data <data_dir> --listen 127.0.0.1:0 <extra_args...>` and waits (at
  // most 30 s) for its listening line. Throws std::runtime_error, with the server's log, when it
  // does not come up. The server's stderr goes to a log file of its own.
  ServerProcess(const std::filesystem::path& binary, const std::filesystem::path& data_dir,
                const std::vector<std::string>& extra_args = {});
  // Kills the server (SIGKILL) when it still runs.
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  uint16_t port() const { return port_; }
  pid_t pid() const { return pid_; }

  // SIGKILL, as a crash would, and waits for the process to end.
  void Kill();
  // SIGTERM and waits (at most 30 s, then SIGKILL). Returns the exit code, or -1 when the
  // process did not exit normally.
  int Terminate();
  // What the server wrote to stderr so far.
  std::string Log() const;

 private:
  int Wait(int timeout_seconds);

  TempDir log_dir_;
  pid_t pid_ = -1;
  uint16_t port_ = 0;
};

// Runs `binary args...` to completion (at most 30 s) and returns its exit code; stdout and
// stderr are discarded.
int RunToExit(const std::filesystem::path& binary, const std::vector<std::string>& args);

}  // namespace lyravine::testing
