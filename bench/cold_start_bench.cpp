// Cold start to the first successful read, on an empty store and on the loaded song store,
// against starting and stopping the binary without opening a store; and the idle memory.
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "http_client.h"
#include "process_stats.h"
#include "report.h"
#include "server_process.h"
#include "temp_dir.h"

// Environment passed to the spawned /bin/sleep child.
extern char** environ;

namespace lyravine::bench {
namespace {

using Millis = std::chrono::duration<double, std::milli>;

// Starting the binary and letting it exit, without opening a store.
double ProcessStartMillis() {
  // The timed span covers launching the binary with --version and waiting for it to exit; any
  // nonzero exit code throws instead of returning a time.
  const auto start = std::chrono::steady_clock::now();
  if (testing::RunToExit(ServerBinary(), {"--version"}) != 0) {
    throw std::runtime_error("lyravine-server --version failed");
  }
  return Millis(std::chrono::steady_clock::now() - start).count();
}

// Times everything from launching the server on data_dir to the first GET of songs/song1 answering
// 200, so startup and opening the store both fall inside the measurement.
double FirstReadMillis(const std::filesystem::path& data_dir, double* idle_mib) {
  const auto start = std::chrono::steady_clock::now();
  testing::ServerProcess server(ServerBinary(), data_dir, {"--open-rules"});
  testing::HttpClient client(server.port());
  if (client.Get("/v1/documents/songs/song1").status != 200) {
    throw std::runtime_error("first read failed");
  }
  // The elapsed time is taken before the 200 ms settle, so that wait is not counted in the cold
  // start.
  const double elapsed = Millis(std::chrono::steady_clock::now() - start).count();
  if (idle_mib != nullptr) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    *idle_mib = ResidentMiB(server.pid());
  }
  return elapsed;
}

// Resident memory of a minimal process, used as the reference for the idle RSS ratio.
double SleepProcessMiB() {
  pid_t pid = 0;
  std::vector<char*> argv = {const_cast<char*>("/bin/sleep"), const_cast<char*>("5"), nullptr};
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    throw std::runtime_error("cannot start /bin/sleep");
  }
  // The child sleeps for 5 s, which outlasts this 200 ms wait, so it is still alive when its
  // memory is read.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const double mib = ResidentMiB(pid);
  // The child is killed and then reaped with waitpid, so no zombie process is left behind.
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  return mib;
}

}  // namespace

// For example, a 50 ms first read against a 10 ms process start is reported as a ratio of 5.
void RunColdStartBenchmark(const std::filesystem::path& loaded_dir, int64_t songs) {
  const double baseline = ProcessStartMillis();
  testing::TempDir empty;
  double idle_mib = 0;
  const double cold_empty = FirstReadMillis(empty.path() / "data", &idle_mib);
  // Memory is measured only once, on the empty store, so this run passes nullptr.
  const double cold_loaded = FirstReadMillis(loaded_dir, nullptr);
  Report("cold start to first read, empty store", cold_empty, "ms", "process start", baseline, "ms",
         cold_empty / baseline, "< 200 ms");
  Report("cold start to first read, " + std::to_string(songs) + " songs", cold_loaded, "ms",
         "process start", baseline, "ms", cold_loaded / baseline, "< 1000 ms");
  const double sleep_mib = SleepProcessMiB();
  Report("idle RSS", idle_mib, "MiB", "/bin/sleep", sleep_mib, "MiB", idle_mib / sleep_mib,
         "< 30 MiB");
}

}  // namespace lyravine::bench
