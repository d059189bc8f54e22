// One caller cannot stall everyone's commits through the document engine: neither with a record
// holding the largest arrays the service takes, updated again and again, nor with hundreds of
// query listens on a collection it then writes to. Each test measures another user's small
// commit without and with the abuse in the same run and compares the medians, since these
// machines are shared and absolute times mean little. The loads are bounded and stop by
// themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/limits.h"
#include "server_fixture.h"
#include "ws_client.h"

namespace lyravine::testing {
namespace {

using nlohmann::json;

constexpr int kSamples = 15;
constexpr double kMaxSlowdown = 2.0;
// Alice's commit behind a burst may take at most this share of the time the burst's own
// commits take, which includes their fan-out.
constexpr double kMaxShareOfBurst = 0.5;
// A stall shows in every attempt; the noise of a shared machine, which only ever slows the
// loaded runs, rarely in all of them.
constexpr int kAttempts = 3;
// The most operations one load thread performs, in case it is never told to stop.
constexpr int kMaxLoadOperations = 5000;
// The abuse of the report: 300 query listens on one connection, then 3 creates at once.
constexpr int kQueryListens = 300;
constexpr int kCreatesPerBurst = 3;
// How long Alice lets a burst reach the service before she commits behind it.
constexpr std::chrono::milliseconds kBurstLead(2);

json Numbers(std::size_t count) {
  json array = json::array();
  for (std::size_t i = 0; i < count; ++i) array.push_back(i);
  return array;
}

double Median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

json SetWrites(const std::string& path, const json& fields) {
  return json{{"writes", json::array({{{"set", path}, {"fields", fields}}})}};
}

// The abusive client: one connection that holds kQueryListens listens, each a different query of
// the collection "pub", and reads everything it is sent on a thread of its own. It also listens
// to the document "stall/tick": snapshots arrive in commit order, so once it has seen a tick it
// has read every snapshot of the commits before; a tick with "stop" ends it.
class ListeningClient {
 public:
  explicit ListeningClient(uint16_t port) : thread_([this, port] { Run(port); }) {
    while (!listening_ && !failed_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~ListeningClient() { thread_.join(); }

  bool failed() const { return failed_; }

  // Waits (at most 30 s) until the client has read the tick `n`, so that it never falls so far
  // behind that the service closes it as too slow.
  bool WaitForTick(int n) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (tick_ < n && !failed_ && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return tick_ >= n;
  }

 private:
  void Run(uint16_t port) {
    try {
      WsClient ws(port);
      for (int id = 0; id < kQueryListens; ++id) {
        const json query = {{"collection", "pub"},
                            {"orderBy", json::array({{{"field", "n"}, {"direction", "desc"}}})},
                            {"limit", id + 1}};
        ws.SendJson({{"type", "listen"}, {"id", id}, {"target", {{"query", query}}}});
      }
      ws.SendJson(
          {{"type", "listen"}, {"id", kQueryListens}, {"target", {{"document", "stall/tick"}}}});
      for (int i = 0; i <= kQueryListens; ++i) ws.ReceiveText();
      listening_ = true;
      const std::string tick_head =
          R"({"type":"snapshot","id":)" + std::to_string(kQueryListens) + ",";
      while (true) {
        const std::string message = ws.ReceiveText();
        if (!message.starts_with(tick_head)) continue;
        const json fields = json::parse(message)["document"]["fields"];
        if (fields.contains("stop")) return;
        tick_ = fields["n"].get<int>();
      }
    } catch (const std::exception& e) {
      failed_ = true;
      ADD_FAILURE() << "the listening connection failed: " << e.what();
    }
  }

  std::atomic<bool> listening_ = false;
  std::atomic<bool> failed_ = false;
  std::atomic<int> tick_ = 0;
  std::thread thread_;
};

// The time of one commit of `writes` through `client`, in milliseconds.
double CommitMillis(HttpClient& client, const json& writes) {
  const auto start = std::chrono::steady_clock::now();
  const HttpResponse answer = client.Post("/v1/commit", writes.dump());
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(answer.status, 200) << answer.body.substr(0, 300);
  return took.count();
}

class CommitStallTest : public ServerTest {
 protected:
  // The median time of Alice's small commits of her own record while `load` runs on its own
  // thread, called with the number of the operation to perform, until she is done.
  double AliceMedianUnder(const std::function<void(int)>& load) {
    std::atomic<bool> stop = false;
    std::atomic<bool> started = false;
    std::thread loader([&] {
      for (int i = 0; i < kMaxLoadOperations && !stop; ++i) {
        load(i);
        started = true;
      }
    });
    while (!started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    HttpClient alice(server_->port());
    std::vector<double> millis;
    millis.reserve(kSamples);
    for (int i = 0; i < kSamples; ++i) {
      millis.push_back(CommitMillis(alice, SetWrites("people/alice", {{"n", i}})));
    }
    stop = true;
    loader.join();
    return Median(millis);
  }

  // Measures `measure` up to kAttempts times, until one attempt answers a slowdown below
  // `bound`; `what` says what was compared.
  static void ExpectBelow(double bound, const std::string& what,
                          const std::function<std::pair<double, double>()>& measure) {
    std::string attempts;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      const auto [slower, faster] = measure();
      if (slower < faster * bound) return;
      attempts += " " + std::to_string(slower) + " ms against " + std::to_string(faster) + " ms;";
    }
    ADD_FAILURE() << what << " reached " << bound << " times in every attempt:" << attempts;
  }
};

TEST_F(CommitStallTest, ARecordWithHugeArraysUpdatedAgainAndAgainDoesNotStallOthers) {
  // The record of the report: 100,000 elements; a service that refuses that many gets the most
  // it takes. The comparison is the same updates of a record of the same size without an array:
  // every small update rewrites the whole record, whatever it holds, which the document size
  // limit bounds; what an array costs beyond that is the stall of the report.
  json record = {{"tags", Numbers(100000)}, {"n", 0}};
  if (client_->Post("/v1/commit", SetWrites("pub/attacker", record).dump()).status != 200) {
    record["tags"] = Numbers(limits::kMaxArrayElements);
    ASSERT_EQ(client_->Post("/v1/commit", SetWrites("pub/attacker", record).dump()).status, 200);
  }
  const std::string text(record["tags"].dump().size(), 't');
  CommitOk(json::array({{{"set", "pub/plain"}, {"fields", {{"n", 0}, {"text", text}}}}}));
  HttpClient attacker(server_->port());
  const auto updates_of = [&](const std::string& path) {
    return [&, path](int i) {
      attacker.Post(
          "/v1/commit",
          json{{"writes", json::array({{{"update", path}, {"fields", {{"n", i}}}}})}}.dump());
    };
  };
  ExpectBelow(kMaxSlowdown,
              "Alice's commit during updates of the huge record against a plain one of its size",
              [&] {
                const double plain = AliceMedianUnder(updates_of("pub/plain"));
                return std::pair(AliceMedianUnder(updates_of("pub/attacker")), plain);
              });
}

TEST_F(CommitStallTest, HundredsOfQueryListensOnAWrittenCollectionDoNotStallOthers) {
  constexpr int kSeeded = 50;
  const std::string payload(100, 'p');
  json seed = json::array();
  for (int i = 0; i < kSeeded; ++i) {
    seed.push_back({{"set", "pub/s" + std::to_string(i)}, {"fields", {{"n", i}, {"p", payload}}}});
  }
  CommitOk(seed);
  {
    ListeningClient listener(server_->port());
    // Each create enters the result of every listened query, and its answer waits for its
    // snapshots. Alice commits right behind each burst of them; she must not wait for their
    // fan-out, as she did while the writer worked it out between two commits.
    int created = kSeeded;
    int ticks = 0;
    const auto alice_and_burst = [&] {
      HttpClient alice(server_->port());
      std::vector<double> alice_millis;
      std::vector<double> create_millis(std::size_t{kSamples} * kCreatesPerBurst);
      for (int i = 0; i < kSamples && !listener.failed(); ++i) {
        std::vector<std::thread> creators;
        for (int c = 0; c < kCreatesPerBurst; ++c) {
          const int n = created++;
          creators.emplace_back([&, n, slot = i * kCreatesPerBurst + c] {
            HttpClient writer(server_->port());
            create_millis[static_cast<std::size_t>(slot)] = CommitMillis(
                writer, SetWrites("pub/new" + std::to_string(n), {{"n", n}, {"p", payload}}));
          });
        }
        std::this_thread::sleep_for(kBurstLead);
        alice_millis.push_back(CommitMillis(alice, SetWrites("people/alice", {{"n", i}})));
        for (std::thread& creator : creators) creator.join();
        CommitOk(json::array({{{"set", "stall/tick"}, {"fields", {{"n", ++ticks}}}}}));
        EXPECT_TRUE(listener.WaitForTick(ticks));
      }
      return std::pair(Median(alice_millis), Median(create_millis));
    };
    ExpectBelow(kMaxShareOfBurst, "Alice's commit behind a burst of creates against the creates",
                alice_and_burst);
    CommitOk(json::array({{{"set", "stall/tick"}, {"fields", {{"stop", true}}}}}));
  }
}

}  // namespace
}  // namespace lyravine::testing
