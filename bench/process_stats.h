// What a benchmark reads about processes from outside.
#pragma once

#include <sys/types.h>

#include <filesystem>

namespace lyravine::bench {

// Resident memory of a process in MiB, from /proc/<pid>/status.
double ResidentMiB(pid_t pid);

// lyravine-server, built into the same directory as the benchmark binary.
std::filesystem::path ServerBinary();

}  // namespace lyravine::bench
