// Fan-out: one write to a document watched by 1,000 WebSocket listeners, commit to the last
// delivery, against the same with one listener; and the memory of 10,000 open listeners
// against the idle server.
#include <stdexcept>
#include <string>
#include <vector>

#include "http_client.h"
#include "listener_fleet.h"
#include "process_stats.h"
#include "report.h"
#include "server_process.h"
#include "temp_dir.h"

namespace lyravine::bench {
namespace {

constexpr int kWrites = 200;
constexpr const char* kTarget = "fan/target";

struct Committed {
  int64_t version = 0;
  int64_t commit_micros = 0;
};

int64_t NumberAfter(const std::string& body, const std::string& key) {
  const std::size_t at = body.find("\"" + key + "\":");
  if (at == std::string::npos) throw std::runtime_error("commit answer without " + key);
  return std::stoll(body.substr(at + key.size() + 3, 20));
}

Committed Commit(testing::HttpClient& client, int n) {
  const auto answer =
      client.Post("/v1/commit", R"({"writes":[{"set":")" + std::string(kTarget) +
                                    R"(","fields":{"n":)" + std::to_string(n) + "}}]}");
  if (answer.status != 200) throw std::runtime_error("commit failed: " + answer.body);
  return {NumberAfter(answer.body, "version"), NumberAfter(answer.body, "commitTime")};
}

// Times from each commit (its commit time) to the delivery to the last listener, in ms.
std::vector<double> DeliveryMillis(int port, int listeners) {
  testing::HttpClient client(static_cast<uint16_t>(port));
  int64_t version = Commit(client, 0).version;
  ListenerFleet fleet(port, listeners, kTarget);
  std::vector<double> millis;
  for (int i = 1; i <= kWrites; ++i) {
    fleet.Expect(version + 1);
    const Committed committed = Commit(client, i);
    if (committed.version != version + 1) throw std::runtime_error("another writer interfered");
    version = committed.version;
    millis.push_back(static_cast<double>(fleet.Wait() - committed.commit_micros) / 1000.0);
  }
  return millis;
}

}  // namespace

void RunFanoutBenchmark() {
  testing::TempDir dir;
  testing::ServerProcess server(ServerBinary(), dir.path() / "data", {"--open-rules"});
  const double single = Percentile(DeliveryMillis(server.port(), 1), 99);
  const double fanout = Percentile(DeliveryMillis(server.port(), 1000), 99);
  Report("commit to last delivery, 1,000 listeners, p99", fanout, "ms", "1 listener p99", single,
         "ms", fanout / single, "p99 < 20 ms");

  const double idle = ResidentMiB(server.pid());
  ListenerFleet held(server.port(), 10000, kTarget);
  const double holding = ResidentMiB(server.pid());
  Report("server RSS holding 10,000 listener connections", holding, "MiB", "server idle", idle,
         "MiB", holding / idle, "RSS < 1024 MiB");
}

}  // namespace lyravine::bench
