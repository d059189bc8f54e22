// Durability across crashes: the server is killed with SIGKILL in the middle of a write load,
// restarted on the same data directory, and must still hold every write it acknowledged.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <mutex>
#include <random>
#include <thread>

#include "server_fixture.h"

namespace lyravine::testing {
namespace {

using nlohmann::json;

constexpr int kCrashRounds = 5;
constexpr int kWriters = 4;
constexpr int kMaxWritesPerWriter = 400;

struct Acknowledged {
  std::string path;
  int round;
  int seq;
};

// Writes documents one by one until the server goes away or the bound is reached, and records
// each one the server acknowledged.
void WriteUntilKilled(uint16_t port, int round, int writer, std::mutex& mutex,
                      std::vector<Acknowledged>& acknowledged) {
  try {
    HttpClient client(port);
    for (int seq = 0; seq < kMaxWritesPerWriter; ++seq) {
      const std::string path = "crash/r" + std::to_string(round) + "-w" + std::to_string(writer) +
                               "-" + std::to_string(seq);
      const json writes = json::array(
          {{{"set", path}, {"fields", {{"round", round}, {"seq", seq}}}},
           {{"update", "totals/t"}, {"transforms", {{{"field", "n"}, {"increment", 1}}}}}});
      HttpResponse response = client.Post("/v1/commit", json{{"writes", writes}}.dump());
      if (response.status != 200) return;
      std::lock_guard lock(mutex);
      acknowledged.push_back({path, round, seq});
    }
  } catch (const std::exception&) {
    // The server was killed; whatever was not acknowledged may or may not be stored.
  }
}

std::string IntegrityCheck(const std::filesystem::path& database) {
  sqlite3* db = nullptr;
  std::string answer = "cannot open";
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      answer = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    } else {
      answer = sqlite3_errmsg(db);
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return answer;
}

void ExpectAllPresent(uint16_t port, const std::vector<Acknowledged>& acknowledged) {
  HttpClient client(port);
  for (const Acknowledged& write : acknowledged) {
    const json document = client.Get("/v1/documents/" + write.path).Json();
    ASSERT_EQ(document["exists"], true) << write.path << " was acknowledged and is lost";
    EXPECT_EQ(document["fields"], json({{"round", write.round}, {"seq", write.seq}}));
  }
  const json totals = client.Get("/v1/documents/totals/t").Json();
  // Each acknowledged commit incremented the total once; commits cut by the kill may have
  // landed without their answer, never the other way round.
  EXPECT_GE(totals["fields"]["n"].get<int64_t>(), static_cast<int64_t>(acknowledged.size()));
}

TEST(CrashTest, AcknowledgedWritesSurviveSigkill) {
  TempDir data;
  std::mt19937 random(20261215);
  std::uniform_int_distribution<int> kill_after_ms(50, 400);
  std::vector<Acknowledged> acknowledged;
  std::mutex mutex;
  {
    ServerProcess server(kServerBinary, data.path(), {"--open-rules"});
    HttpClient client(server.port());
    ASSERT_EQ(
        client.Post("/v1/commit", R"({"writes":[{"set":"totals/t","fields":{"n":0}}]})").status,
        200);
  }
  for (int round = 0; round < kCrashRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ServerProcess server(kServerBinary, data.path(), {"--open-rules"});
    ExpectAllPresent(server.port(), acknowledged);
    std::vector<std::thread> writers;
    writers.reserve(kWriters);
    for (int w = 0; w < kWriters; ++w) {
      writers.emplace_back(WriteUntilKilled, server.port(), round, w, std::ref(mutex),
                           std::ref(acknowledged));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kill_after_ms(random)));
    server.Kill();
    for (std::thread& writer : writers) writer.join();
    EXPECT_EQ(IntegrityCheck(data.path() / "lyravine.db"), "ok");
  }
  ServerProcess server(kServerBinary, data.path(), {"--open-rules"});
  ExpectAllPresent(server.port(), acknowledged);
  EXPECT_FALSE(acknowledged.empty());
}

}  // namespace
}  // namespace lyravine::testing
