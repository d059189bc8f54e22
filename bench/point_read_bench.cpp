// Point reads over one keep-alive connection: p50 and p99, against raw SQLite point reads.
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "http_client.h"
#include "process_stats.h"
#include "report.h"
#include "server_process.h"
#include "sqlite_baseline.h"
#include "temp_dir.h"

namespace lyravine::bench {
namespace {

// Reads cycle through these documents with i % kDocuments, so with 20,000 reads each document is
// read 20 times.
constexpr int kDocuments = 1000;
constexpr int kReads = 20000;

void WriteDocuments(testing::HttpClient& client) {
  // Seeds in commits of 500: with 1000 documents, song0 to song499 and then song500 to song999; a
  // count that is not a multiple of 500 would write past kDocuments.
  for (int first = 0; first < kDocuments; first += 500) {
    std::string body = R"({"writes":[)";
    for (int i = first; i < first + 500; ++i) {
      // A comma goes before every write of the batch except its first.
      if (i > first) body += ',';
      body += R"({"set":"songs/song)" + std::to_string(i) +
              R"(","fields":{"title":"A song","title_lower":"a song","streams":12,)"
              R"("artistID":"artist1","genre":"Pop","preRelease":false}})";
    }
    body += "]}";
    if (client.Post("/v1/commit", body).status != 200) throw std::runtime_error("seed failed");
  }
}

}  // namespace

void RunPointReadBenchmark() {
  testing::TempDir dir;
  // The SQLite baseline runs before the server starts, so its reads run with no server process
  // alive.
  const auto baseline = RawSqlitePointReadMillis(dir.path(), kDocuments, kReads);
  testing::ServerProcess server(ServerBinary(), dir.path() / "data", {"--open-rules"});
  testing::HttpClient client(server.port());
  WriteDocuments(client);
  std::vector<double> millis;
  millis.reserve(kReads);
  for (int i = 0; i < kReads; ++i) {
    const std::string target = "/v1/documents/songs/song" + std::to_string(i % kDocuments);
    // Only the request round trip is timed; building the target string lies outside it.
    const auto start = std::chrono::steady_clock::now();
    if (client.Get(target).status != 200) throw std::runtime_error("read failed");
    millis.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  const double base50 = Percentile(baseline, 50);
  const double p50 = Percentile(millis, 50);
  const double p99 = Percentile(millis, 99);
  // Both percentiles are divided by the raw SQLite p50, so the p99 ratio sets the tail against the
  // baseline's median.
  Report("point read over HTTP keep-alive, p50", p50, "ms", "raw SQLite p50", base50, "ms",
         p50 / base50, "p50 < 0.2 ms");
  Report("point read over HTTP keep-alive, p99", p99, "ms", "raw SQLite p50", base50, "ms",
         p99 / base50, "p99 < 1 ms");
}

}  // namespace lyravine::bench
