// Fifty supporters reacting to one broadcast at the same moment, each through the access rules
// (which look up the supporter's record) and an array union on the one shared document, against
// the same fifty accounts each updating a document of their own at the same moment. Every
// reaction must be stored: a lost one fails the benchmark.
#include <chrono>
#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench_account.h"
#include "cli/operator_accounts.h"
#include "docs/set_write.h"
#include "http_client.h"
#include "process_stats.h"
#include "report.h"
#include "server_process.h"
#include "setup_check.h"
#include "temp_dir.h"

namespace lyravine::bench {
namespace {

// Each all-at-once burst sends one request per supporter, from a thread and a client of its own.
constexpr int kSupporters = 50;
// Rounds alternate between adding and removing, so twenty rounds give ten of each and the array
// ends empty.
constexpr int kRounds = 20;
constexpr const char* kBroadcast = "b1";

using Millis = std::chrono::duration<double, std::milli>;
using nlohmann::json;

// The author owns the broadcast, and each supporter sends one reaction per round.
struct Cast {
  BenchAccount author;
  std::vector<BenchAccount> supporters;
};

// Accounts, user records, support records and the broadcast, written before the service starts.
Cast Prepare(const std::filesystem::path& data_dir) {
  cli::ServeSettings settings;
  settings.data_dir = data_dir;
  auto opened = cli::OperatorAccounts::Open(settings);
  Check(opened.status());
  cli::OperatorAccounts& store = **opened;
  // Accounts are created straight in the store, each from its own address through SignUpInStore.
  auto account = [&](const std::string& email) { return SignUpInStore(store.accounts(), email); };
  Cast cast{.author = account("author@bench.example")};
  std::vector<docs::Write> writes;
  // Writes are only collected here and go out together in the single commit at the end.
  auto set = [&](const std::string& path, Map fields) {
    auto write = docs::SetWrite(path, std::move(fields));
    Check(write.status());
    writes.push_back(std::move(write).value());
  };
  for (int i = 0; i < kSupporters; ++i) {
    BenchAccount supporter = account("fan" + std::to_string(i) + "@bench.example");
    // Each supporter gets a user record and a support record on both sides, one under the author
    // and one under the supporter.
    const std::string& author = cast.author.uid;
    set("users/" + supporter.uid, Map{{"uid", supporter.uid}});
    set("users/" + author + "/fans/" + supporter.uid, Map{{"tier", "fan"}});
    set("users/" + supporter.uid + "/fan_of/" + author, Map{{"tier", "fan"}});
    cast.supporters.push_back(std::move(supporter));
  }
  set("users/" + cast.author.uid + "/broadcasts/" + kBroadcast,
      Map{{"broadcastID", kBroadcast},
          {"broadcastText", "New single out Friday"},
          {"uid", cast.author.uid},
          {"flames", Array{}},
          {"hearts", Array{}},
          {"thumbs", Array{}},
          {"party", Array{}}});
  // All records land in one commit, before the server opens this directory.
  Check(store.database().Commit(std::move(writes)).status());
  return cast;
}

// Sends one request per supporter, all released at once; the wall time until the last answer.
template <typename Body>
double AllAtOnceMillis(uint16_t port, const Cast& cast, Body body_of) {
  // Clients are created before the threads, so setting them up stays outside the timed span.
  std::vector<std::unique_ptr<testing::HttpClient>> clients;
  clients.reserve(kSupporters);
  for (int i = 0; i < kSupporters; ++i) {
    clients.push_back(std::make_unique<testing::HttpClient>(port));
  }
  // Each sender writes only its own slot, so the threads share nothing here; an empty slot means
  // the answer was 200.
  std::vector<std::string> failures(kSupporters);
  std::vector<std::thread> senders;
  senders.reserve(kSupporters);
  // The start lies 50 ms ahead, so every thread exists and is waiting before the first request is
  // released.
  const auto start = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
  for (int i = 0; i < kSupporters; ++i) {
    senders.emplace_back([&, i] {
      const BenchAccount& supporter = cast.supporters[static_cast<std::size_t>(i)];
      const std::string body = body_of(supporter);
      std::this_thread::sleep_until(start);
      const auto answer =
          clients[static_cast<std::size_t>(i)]->Post("/v1/commit", body, supporter.Authorization());
      if (answer.status != 200) failures[static_cast<std::size_t>(i)] = answer.body;
    });
  }
  for (std::thread& sender : senders) sender.join();
  // Timing runs from the shared release point to the last join, so it covers the slowest answer.
  const double elapsed = Millis(std::chrono::steady_clock::now() - start).count();
  // Failures are checked only after timing; any one of them fails the whole benchmark.
  for (const std::string& failure : failures) {
    if (!failure.empty()) throw std::runtime_error("a request failed: " + failure);
  }
  return elapsed;
}

// Builds one update of the broadcast with a transform on "flames" that unions the supporter's uid
// when add is true and removes it otherwise.
std::string ReactionBody(const std::string& author, const std::string& uid, bool add) {
  const json transform = {{"field", "flames"}, {add ? "arrayUnion" : "arrayRemove", {uid}}};
  return json{{"writes",
               {{{"update", "users/" + author + "/broadcasts/" + kBroadcast},
                 {"transforms", {transform}}}}}}
      .dump();
}

// Each supporter updates only its own users document, setting tag1 to the round, so no two
// requests touch the same document.
std::string OwnRecordBody(const std::string& uid, int round) {
  return json{{"writes", {{{"update", "users/" + uid}, {"fields", {{"tag1", round}}}}}}}.dump();
}

std::size_t StoredFlames(testing::HttpClient& client, const Cast& cast) {
  const auto answer =
      client.Get("/v1/documents/users/" + cast.author.uid + "/broadcasts/" + kBroadcast,
                 cast.author.Authorization());
  if (answer.status != 200) throw std::runtime_error("broadcast read failed: " + answer.body);
  // The stored array's length is the number of reactions that survived.
  return answer.Json()["fields"]["flames"].size();
}

}  // namespace

void RunBroadcastReactionBenchmark() {
  testing::TempDir dir;
  const Cast cast = Prepare(dir.path());
  testing::ServerProcess server(ServerBinary(), dir.path(), {});
  testing::HttpClient reader(server.port());
  std::vector<double> reactions;
  std::vector<double> separate;
  for (int round = 0; round < kRounds; ++round) {
    // Even rounds add and odd rounds remove, so round 0 adds and round 1 removes.
    const bool add = round % 2 == 0;
    // The baseline burst runs first in each round, under the same server load as the reactions.
    separate.push_back(AllAtOnceMillis(server.port(), cast, [&](const BenchAccount& supporter) {
      return OwnRecordBody(supporter.uid, round);
    }));
    reactions.push_back(AllAtOnceMillis(server.port(), cast, [&](const BenchAccount& supporter) {
      return ReactionBody(cast.author.uid, supporter.uid, add);
    }));
    // After an add round all 50 uids must be present, and after a remove round none must be, so
    // any lost union or removal shows as a mismatch.
    const std::size_t expected = add ? kSupporters : 0;
    if (StoredFlames(reader, cast) != expected) {
      throw std::runtime_error(
          "reactions were lost: " + std::to_string(StoredFlames(reader, cast)) + " stored, " +
          std::to_string(expected) + " expected");
    }
  }
  // Medians of the twenty rounds are compared; for example a 10 ms baseline and an 18 ms reaction
  // p50 give a ratio of 1.8, within the bound of 2.
  const double base = Percentile(separate, 50);
  const double p50 = Percentile(reactions, 50);
  Report("50 supporters reacting to one broadcast at once, p50", p50, "ms",
         "50 concurrent updates of separate documents p50", base, "ms", p50 / base, "ratio <= 2");
}

}  // namespace lyravine::bench
