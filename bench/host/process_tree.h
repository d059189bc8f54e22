// A program under benchmark with every process it starts (WebKit runs the page and the network
// in processes of their own), and what they take in memory together.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace lyravine::bench {

// The processes `pid` started, and theirs in turn, from /proc/<pid>/task/*/children.
std::vector<pid_t> Descendants(pid_t pid);

// The proportional set size of `pid` and its descendants in MiB: shared pages count once
// in total across all processes of the machine, so libraries the processes share with each
// other are not counted twice.
double TreePssMiB(pid_t pid);

class ProcessUnderBench {
 public:
  // Starts `binary` without arguments, its standard output on a pipe, and notes the moment.
  // Throws std::runtime_error when it cannot start.
  explicit ProcessUnderBench(const std::filesystem::path& binary);
  // Ends the program and the processes it started.
  ~ProcessUnderBench();
  ProcessUnderBench(const ProcessUnderBench&) = delete;
  ProcessUnderBench& operator=(const ProcessUnderBench&) = delete;

  // Waits for the ready line and returns the milliseconds from the start to the moment it
  // names. Throws std::runtime_error when the line does not come within `timeout`.
  double WaitUntilReady(std::chrono::milliseconds timeout);

  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  std::int64_t started_ns_ = 0;
};

}  // namespace lyravine::bench
