// How a program under the start-up benchmark says that its page shows: one line
// "ready <CLOCK_MONOTONIC nanoseconds>" on standard output. The clock is shared by every process
// of the machine, so the benchmark subtracts the moment it started the program.
#pragma once

#include <time.h>

#include <cstdint>
#include <cstdio>

namespace lyravine::bench {

inline std::int64_t MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

inline void PrintReadyLine() {
  std::printf("ready %lld\n", static_cast<long long>(MonotonicNanoseconds()));
  std::fflush(stdout);
}

}  // namespace lyravine::bench
