/*
 * Starts the server binary with `posix_spawn`. Its stdout goes to a pipe and its stderr is
 * appended to a log in a temporary directory owned by the object. The constructor reads the first
 * stdout line, requires the listening line, and takes the port after its last colon. `Kill` and
 * `Terminate` send a signal, then `Wait` polls `waitpid` every 10 ms and falls back to SIGKILL at
 * the deadline. Setting `pid_` to -1 marks the child as reaped, so later calls return at once.
 * `RunToExit` applies the same polling to one-shot commands.
 */
#include "server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

// The child is given the parent's whole environment through `environ`.
extern char** environ;

namespace lyravine::testing {
namespace {

constexpr int kStartTimeoutSeconds = 30;
constexpr int kExitTimeoutSeconds = 30;
constexpr std::string_view kListeningLine = "lyravine-server listening on ";

pid_t Spawn(const std::filesystem::path& binary, const std::vector<std::string>& args,
            int stdout_fd, const std::filesystem::path& stderr_path) {
  std::vector<std::string> argv_storage{binary.string()};
  argv_storage.insert(argv_storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(argv_storage.size() + 1);
  // The pointers stay valid because `argv_storage` is not resized after this loop. The first
  // entry, the binary path, becomes argv[0].
  for (std::string& arg : argv_storage) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // A negative `stdout_fd` sends the child's stdout to /dev/null.
  if (stdout_fd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, stdout_fd, STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderr_path.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0600);
  pid_t pid = -1;
  // `posix_spawn` does not search PATH, so `binary` must be a usable path. It reports failure
  // through its return value, not through errno.
  const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("cannot start " + binary.string());
  return pid;
}

// Reads `fd` until a whole line arrives or the deadline passes; empty on timeout or EOF.
std::string ReadLine(int fd, std::chrono::steady_clock::time_point deadline) {
  std::string line;
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return "";
    pollfd poll_fd{fd, POLLIN, 0};
    // When poll times out or is interrupted, the loop goes round and checks the deadline again.
    if (poll(&poll_fd, 1, static_cast<int>(left.count())) <= 0) continue;
    char c = 0;
    // A read that returns 0 means end of file, because the child closed its stdout or exited.
    if (read(fd, &c, 1) != 1) return "";
    if (c == '\n') return line;
    line += c;
  }
}

int ExitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

}  // namespace

ServerProcess::ServerProcess(const std::filesystem::path& binary,
                             const std::filesystem::path& data_dir,
                             const std::vector<std::string>& extra_args) {
  int pipe_fds[2];
  // With `O_CLOEXEC` the child does not inherit the read end. `dup2` clears that flag on the copy
  // it makes, so the write end survives in the child as its stdout.
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  std::vector<std::string> args{"serve", "--data", data_dir.string(), "--listen", "127.0.0.1:0"};
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  try {
    pid_ = Spawn(binary, args, pipe_fds[1], log_dir_.path() / "server.log");
  } catch (...) {
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    throw;
  }
  // The parent closes its own write end so that the read sees end of file if the child exits
  // before printing the line.
  close(pipe_fds[1]);
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(kStartTimeoutSeconds);
  std::string line = ReadLine(pipe_fds[0], deadline);
  close(pipe_fds[0]);
  if (!line.starts_with(kListeningLine)) {
    Kill();
    throw std::runtime_error("lyravine-server did not start; its log:\n" + Log());
  }
  port_ = static_cast<uint16_t>(std::stoi(line.substr(line.rfind(':') + 1)));
}

ServerProcess::~ServerProcess() { Kill(); }

void ServerProcess::Kill() {
  if (pid_ < 0) return;
  kill(pid_, SIGKILL);
  Wait(kExitTimeoutSeconds);
}

int ServerProcess::Terminate() {
  if (pid_ < 0) return -1;
  kill(pid_, SIGTERM);
  return Wait(kExitTimeoutSeconds);
}

int ServerProcess::Wait(int timeout_seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  int status = 0;
  // With `WNOHANG`, `waitpid` returns 0 while the child still runs.
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      pid_ = -1;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  pid_ = -1;
  // The exit status is returned when the child exited normally; a death by signal, such as after
  // `Kill`, gives -1.
  return ExitCodeOf(status);
}

std::string ServerProcess::Log() const {
  std::ifstream file(log_dir_.path() / "server.log");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

int RunToExit(const std::filesystem::path& binary, const std::vector<std::string>& args) {
  TempDir scratch;
  const pid_t pid = Spawn(binary, args, -1, scratch.path() / "stderr.log");
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(kExitTimeoutSeconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return ExitCodeOf(status);
}

}  // namespace lyravine::testing
