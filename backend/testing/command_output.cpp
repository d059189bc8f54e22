/*
 * Builds a shell command in which the binary and every argument are single-quoted, wraps it in
 * `timeout 30`, and collects its stdout through `popen`. If `popen` fails, the result keeps its
 * defaults: no output and an exit code of -1.
 */
#include "command_output.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>

namespace lyravine::testing {
namespace {

// Single quotes keep every argument literal in the shell.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  // Each quote in the text closes the quoting, adds an escaped quote, and reopens it. For example,
  // `it's` becomes `'it'\''s'`.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

CommandOutput RunForOutput(const std::filesystem::path& binary,
                           const std::vector<std::string>& args) {
  std::string command = "timeout 30 " + Quoted(binary.string());
  for (const std::string& arg : args) command += " " + Quoted(arg);
  command += " 2>/dev/null </dev/null";
  CommandOutput output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  std::array<char, 4096> buffer;
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
    output.out.append(buffer.data(), n);
  }
  const int status = pclose(pipe);
  // `timeout` exits with 124 when it has to kill the command. That case, like a death by signal,
  // leaves `exit_code` at -1.
  if (WIFEXITED(status) && WEXITSTATUS(status) != 124) output.exit_code = WEXITSTATUS(status);
  return output;
}

}  // namespace lyravine::testing
