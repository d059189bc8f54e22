/*
 * Starts a program with its standard output on a pipe, times its start-up from the ready line it
 * prints, sums the proportional set size of it and every process below it, and ends that whole
 * tree. The constructor stamps the monotonic clock just before spawning, and WaitUntilReady
 * subtracts that stamp from the nanoseconds the program reports. Descendants walks /proc
 * recursively; TreePssMiB and the destructor both rely on it, and the destructor puts the program
 * itself first so it receives SIGTERM before its children.
 */
#include "process_tree.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "ready_line.h"

// Passed to posix_spawn so the child inherits this process's environment.
extern char** environ;

namespace lyravine::bench {
namespace {

constexpr auto kEndGrace = std::chrono::seconds(5);
constexpr auto kEndPoll = std::chrono::milliseconds(20);

// The rollup's "Pss:" value is in kB: "Pss: 2048 kB" gives 2.0 MiB. A missing file or line gives
// 0, so a process that ended after being listed adds nothing.
double PssMiB(pid_t pid) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string line;
  while (std::getline(rollup, line)) {
    if (line.rfind("Pss:", 0) == 0) return std::stod(line.substr(4)) / 1024.0;
  }
  return 0;
}

// A process that has ended but is not yet reaped (a zombie) counts as gone.
bool Alive(pid_t pid) {
  // The state letter sits two characters after the last ')', searched from the end because the
  // command name in parentheses may itself contain ')'. An unreadable file leaves the text empty,
  // which counts as gone.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t name_end = text.rfind(')');
  return name_end != std::string::npos && name_end + 2 < text.size() && text[name_end + 2] != 'Z';
}

// SIGTERM to each, then SIGKILL to those still there after the grace period.
void End(const std::vector<pid_t>& pids) {
  for (pid_t pid : pids) kill(pid, SIGTERM);
  // One deadline for all processes, so the whole wait is at most kEndGrace, not kEndGrace each.
  const auto deadline = std::chrono::steady_clock::now() + kEndGrace;
  for (pid_t pid : pids) {
    while (Alive(pid) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(kEndPoll);
    }
    if (Alive(pid)) kill(pid, SIGKILL);
  }
}

}  // namespace

std::vector<pid_t> Descendants(pid_t pid) {
  std::vector<pid_t> found;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  // Each thread has its own children file, so every task is read. The error_code overload makes a
  // vanished process yield an empty list instead of throwing.
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream children(task.path() / "children");
    pid_t child = 0;
    while (children >> child) {
      found.push_back(child);
      for (pid_t grandchild : Descendants(child)) found.push_back(grandchild);
    }
  }
  return found;
}

double TreePssMiB(pid_t pid) {
  double total = PssMiB(pid);
  for (pid_t child : Descendants(pid)) total += PssMiB(child);
  return total;
}

ProcessUnderBench::ProcessUnderBench(const std::filesystem::path& binary) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[1]);
  const std::string path = binary.string();
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  // Taken before the spawn, so the time posix_spawn takes counts toward start-up.
  started_ns_ = MonotonicNanoseconds();
  const int spawned = posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's write end closed, read returns 0 once every process holding the write end
  // has closed it, which ends the wait below.
  close(pipe_ends[1]);
  output_ = pipe_ends[0];
  if (spawned != 0) {
    close(output_);
    throw std::runtime_error("cannot start " + path);
  }
}

ProcessUnderBench::~ProcessUnderBench() {
  // Listed before any signal, since children of an ended process are reparented and no longer
  // appear under it.
  std::vector<pid_t> all = Descendants(pid_);
  all.insert(all.begin(), pid_);
  End(all);
  // Reaps the direct child so it does not stay a zombie.
  waitpid(pid_, nullptr, 0);
  close(output_);
}

double ProcessUnderBench::WaitUntilReady(std::chrono::milliseconds timeout) {
  constexpr std::string_view kReady = "ready ";
  std::string received;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Only whole lines count; other output before the ready line is skipped.
    std::size_t line_start = 0;
    for (std::size_t end; (end = received.find('\n', line_start)) != std::string::npos;) {
      std::string_view line(received.data() + line_start, end - line_start);
      if (line.substr(0, kReady.size()) == kReady) {
        // The value is absolute: with "ready 1500000000" and a start stamp of 1000000000 ns, the
        // result is 500 ms.
        const std::int64_t ready_ns = std::stoll(std::string(line.substr(kReady.size())));
        return static_cast<double>(ready_ns - started_ns_) / 1e6;
      }
      line_start = end + 1;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd wait{output_, POLLIN, 0};
    char chunk[256];
    ssize_t read_bytes = 0;
    // A passed deadline, a poll timeout or error, and end of output or a read error all end the
    // wait with the same exception.
    if (left.count() <= 0 || poll(&wait, 1, static_cast<int>(left.count())) <= 0 ||
        (read_bytes = read(output_, chunk, sizeof chunk)) <= 0) {
      throw std::runtime_error("no ready line within the time limit");
    }
    received.append(chunk, static_cast<std::size_t>(read_bytes));
  }
}

}  // namespace lyravine::bench
