// Single-document commits per second through the HTTP API, one client and several at once,
// against raw SQLite single-row commits with the same journal and synchronous settings.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "http_client.h"
#include "process_stats.h"
#include "report.h"
#include "server_process.h"
#include "sqlite_baseline.h"
#include "temp_dir.h"

namespace lyravine::bench {
namespace {

// This is the total number of commits per run, shared among the clients and not counted per
// client.
constexpr int kCommits = 2000;
constexpr int kConcurrentClients = 8;

// The path is inserted without escaping, so it must not contain a quote or a backslash.
std::string SetOne(const std::string& path) {
  return R"({"writes":[{"set":")" + path + R"(","fields":{"title":"A song","streams":0}}]})";
}

double HttpCommitsPerSecond(int port, int clients, const std::string& prefix) {
  std::atomic<int> failures{0};
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      testing::HttpClient client(static_cast<uint16_t>(port));
      // Client c sends commits c, c+clients, c+2·clients and so on. With 8 clients, each one sends
      // 250 commits to distinct documents, so no two commits write the same path.
      for (int i = c; i < kCommits; i += clients) {
        const auto answer = client.Post("/v1/commit", SetOne(prefix + "/doc" + std::to_string(i)));
        if (answer.status != 200) ++failures;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  // Failures are checked only after every thread has joined, and a single non-200 answer fails the
  // whole run.
  if (failures > 0) throw std::runtime_error("commits failed: " + std::to_string(failures));
  // Thread start-up is included in the elapsed wall time.
  return kCommits / elapsed.count();
}

}  // namespace

void RunCommitBenchmark() {
  testing::TempDir dir;
  // The SQLite baseline runs first, before the server starts. The server keeps its data in the
  // "data" subdirectory of the same temporary directory.
  const double baseline = RawSqliteCommitsPerSecond(dir.path(), kCommits);
  testing::ServerProcess server(ServerBinary(), dir.path() / "data", {"--open-rules"});
  // The prefixes "seq" and "par" keep the two runs apart, so the concurrent run creates new
  // documents instead of overwriting those of the first run.
  const double sequential = HttpCommitsPerSecond(server.port(), 1, "seq");
  const double concurrent = HttpCommitsPerSecond(server.port(), kConcurrentClients, "par");
  Report("commits/s over HTTP, 1 client", sequential, "commit/s", "raw SQLite", baseline,
         "commit/s", sequential / baseline, "ratio >= 0.5");
  Report("commits/s over HTTP, 8 clients (group commit)", concurrent, "commit/s", "raw SQLite",
         baseline, "commit/s", concurrent / baseline, "ratio >= 0.5");
}

}  // namespace lyravine::bench
