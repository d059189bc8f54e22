// Reading a whole open file in tests of the files layer.
#pragma once

#include <unistd.h>

#include <string>

namespace lyravine::files {

// Every byte of the file open at `fd`, read from its start.
inline std::string ReadAll(int fd) {
  std::string out;
  char buffer[4096];
  ssize_t got = 0;
  while ((got = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(out.size()))) > 0) {
    out.append(buffer, static_cast<std::size_t>(got));
  }
  return out;
}

}  // namespace lyravine::files
