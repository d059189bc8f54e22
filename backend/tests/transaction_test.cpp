// Optimistic transactions over HTTP: read with batchGet, commit with version preconditions,
// retry on aborted. Concurrent increments must neither be lost nor doubled.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "server_fixture.h"

namespace lyravine::testing {
namespace {

using nlohmann::json;

// Each of the 50 threads must commit exactly one increment, so the counter must end at 50.
constexpr int kClients = 50;
// Caps the retries of one thread, so a thread that keeps losing the race counts as a failure
// instead of hanging the test.
constexpr int kMaxAttempts = 2000;

class TransactionTest : public ServerTest {};

// One read-modify-write of the counter; true when it committed, false when it was aborted.
bool TryIncrement(HttpClient& client) {
  // Both documents come from one read, so their versions belong together; the code reads them back
  // by position, counter first and config second, in the order of `paths`.
  HttpResponse read = client.Post("/v1/batchGet", R"({"paths":["counters/c","config/app"]})");
  if (read.status != 200) throw std::runtime_error("batchGet failed: " + read.body);
  const json documents = read.Json()["documents"];
  const json& counter = documents[0];
  const json& config = documents[1];
  // The counter's read version becomes a precondition, so a commit that races another increment is
  // refused. The verify entry puts config/app's version into the same check without writing it.
  const json writes =
      json::array({{{"update", "counters/c"},
                    {"fields", {{"n", counter["fields"]["n"].get<int64_t>() + 1}}},
                    {"precondition", {{"version", counter["version"]}}}},
                   {{"verify", "config/app"}, {"precondition", {{"version", config["version"]}}}}});
  HttpResponse commit = client.Post("/v1/commit", json{{"writes", writes}}.dump());
  if (commit.status == 200) return true;
  // Only a 409 with code "aborted" is a conflict worth retrying. Any other answer throws, and the
  // thread counts it as a failure.
  if (commit.status == 409 && commit.Json()["code"] == "aborted") return false;
  throw std::runtime_error("commit failed: " + commit.body);
}

TEST_F(TransactionTest, ConcurrentIncrementsAreExact) {
  CommitOk(json::parse(R"([{"set":"counters/c","fields":{"n":0}},
                           {"set":"config/app","fields":{"mode":"test"}}])"));
  std::atomic<int> committed{0};
  std::atomic<int> failures{0};
  std::vector<std::thread> clients;
  clients.reserve(kClients);
  for (int i = 0; i < kClients; ++i) {
    clients.emplace_back([&] {
      try {
        HttpClient client(server_->port());
        for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
          if (TryIncrement(client)) {
            ++committed;
            return;
          }
        }
      } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
      }
      // Reached when every attempt aborted or an exception was thrown; a thread that committed has
      // already returned.
      ++failures;
    });
  }
  for (std::thread& client : clients) client.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(committed.load(), kClients);
  // The stored n equals kClients only if no two commits built on the same read and none was
  // applied twice.
  EXPECT_EQ(GetDocument("counters/c")["fields"]["n"], kClients);
}

}  // namespace
}  // namespace lyravine::testing
