// Another user's small commit while one caller abuses the document engine, against the same
// commit under the same traffic without the abuse: updates of a record that holds the largest
// array the service takes (against updates of a record of the same size without an array, and
// of a small record), and bursts of creates in a collection watched by 300 different query
// listens (against the same creates in a collection nobody watches). And the decoding of such a
// record by the store's direct parser, against the general typed-JSON decoder.
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/limits.h"
#include "core/value_codec.h"
#include "http_client.h"
#include "process_stats.h"
#include "report.h"
#include "server_process.h"
#include "store/stored_fields.h"
#include "temp_dir.h"
#include "ws_client.h"

namespace lyravine::bench {
namespace {

constexpr int kSamples = 41;
constexpr int kQueryListens = 300;
constexpr int kCreatesPerBurst = 3;
constexpr int kWatchedDocuments = 50;
constexpr int kDecodeRounds = 200;
constexpr std::chrono::milliseconds kBurstLead(2);

std::string SetOne(const std::string& path, const std::string& fields) {
  return R"({"writes":[{"set":")" + path + R"(","fields":)" + fields + "}]}";
}

std::string Numbers(std::size_t count) {
  std::string array = "[";
  for (std::size_t i = 0; i < count; ++i) array += (i == 0 ? "" : ",") + std::to_string(i);
  return array + "]";
}

double CommitMillis(testing::HttpClient& client, const std::string& body) {
  const auto start = std::chrono::steady_clock::now();
  const auto answer = client.Post("/v1/commit", body);
  if (answer.status != 200) throw std::runtime_error("commit failed: " + answer.body);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

double AliceMillis(testing::HttpClient& alice, int i) {
  return CommitMillis(alice, SetOne("people/alice", R"({"n":)" + std::to_string(i) + "}"));
}

// Alice's median while `update` runs again and again on another thread.
double AliceMillisDuring(uint16_t port, const std::function<void(int)>& update) {
  std::atomic<bool> stop = false;
  std::exception_ptr failure;
  std::thread loader([&] {
    try {
      for (int i = 0; !stop; ++i) update(i);
    } catch (...) {
      failure = std::current_exception();
    }
  });
  testing::HttpClient alice(port);
  std::vector<double> millis;
  millis.reserve(kSamples);
  for (int i = 0; i < kSamples; ++i) millis.push_back(AliceMillis(alice, i));
  stop = true;
  loader.join();
  if (failure) std::rethrow_exception(failure);
  return Percentile(millis, 50);
}

void LargeRecordStall(uint16_t port) {
  testing::HttpClient attacker(port);
  const std::string tags = Numbers(limits::kMaxArrayElements);
  CommitMillis(attacker, SetOne("pub/large", R"({"n":0,"tags":)" + tags + "}"));
  // Every small update rewrites the whole record, so a record of the same size without an
  // array shows what the size alone costs.
  CommitMillis(attacker,
               SetOne("pub/plain", R"({"n":0,"text":")" + std::string(tags.size(), 't') + "\"}"));
  CommitMillis(attacker, SetOne("pub/small", R"({"n":0})"));
  const auto updates_of = [&](const std::string& path) {
    return [&, path](int i) {
      CommitMillis(attacker, R"({"writes":[{"update":")" + path + R"(","fields":{"n":)" +
                                 std::to_string(i) + "}}]}");
    };
  };
  const double small = AliceMillisDuring(port, updates_of("pub/small"));
  const double plain = AliceMillisDuring(port, updates_of("pub/plain"));
  const double large = AliceMillisDuring(port, updates_of("pub/large"));
  Report("small commit p50, updates of a 10,000-element record", large, "ms",
         "updates of a plain record of its size", plain, "ms", large / plain, "ratio < 2");
  Report("small commit p50, updates of a 10,000-element record", large, "ms",
         "updates of a small record", small, "ms", large / small, "for scale");
}

// One connection with kQueryListens listens, each a different query of "pub", and one of the
// document "stall/tick", that reads everything on a thread of its own. Snapshots arrive in
// commit order, so once it has seen a tick it has read everything before; a tick with "stop"
// ends it.
class ListeningClient {
 public:
  explicit ListeningClient(uint16_t port) : port_(port), thread_([this] { Run(); }) {
    while (!listening_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (failure_) std::rethrow_exception(failure_);
  }
  ~ListeningClient() {
    testing::HttpClient client(port_);
    CommitMillis(client, SetOne("stall/tick", R"({"stop":true})"));
    thread_.join();
  }

  // Commits the tick `n` and waits until the client read it, so that it never falls so far
  // behind that the service closes it as too slow.
  void Tick(testing::HttpClient& client, int n) {
    CommitMillis(client, SetOne("stall/tick", R"({"n":)" + std::to_string(n) + "}"));
    while (tick_ < n && !failure_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  void Run() {
    try {
      testing::WsClient ws(port_);
      for (int id = 0; id < kQueryListens; ++id) {
        ws.Send(R"({"type":"listen","id":)" + std::to_string(id) +
                R"(,"target":{"query":{"collection":"pub","orderBy":[{"field":"n",)"
                R"("direction":"desc"}],"limit":)" +
                std::to_string(id + 1) + "}}}");
      }
      ws.Send(R"({"type":"listen","id":)" + std::to_string(kQueryListens) +
              R"(,"target":{"document":"stall/tick"}})");
      for (int i = 0; i <= kQueryListens; ++i) ws.ReceiveText();
      listening_ = true;
      const std::string tick_head =
          R"({"type":"snapshot","id":)" + std::to_string(kQueryListens) + ",";
      while (true) {
        const std::string message = ws.ReceiveText();
        if (!message.starts_with(tick_head)) continue;
        if (message.find(R"("stop":true)") != std::string::npos) return;
        const std::size_t at = message.find(R"("n":)");
        tick_ = std::stoi(message.substr(at + 4));
      }
    } catch (...) {
      failure_ = std::current_exception();
      listening_ = true;
    }
  }

  const uint16_t port_;
  std::atomic<bool> listening_ = false;
  std::atomic<int> tick_ = 0;
  std::exception_ptr failure_;
  std::thread thread_;
};

// Alice's median commit right behind bursts of kCreatesPerBurst creates in `collection`.
double AliceMillisBehindBursts(uint16_t port, const std::string& collection,
                               ListeningClient& listener, int& created, int& ticks) {
  const std::string payload(100, 'p');
  testing::HttpClient alice(port);
  std::vector<double> millis;
  for (int i = 0; i < kSamples; ++i) {
    std::vector<std::thread> creators;
    for (int c = 0; c < kCreatesPerBurst; ++c) {
      const int n = created++;
      creators.emplace_back([port, collection, n, &payload] {
        testing::HttpClient writer(port);
        CommitMillis(writer,
                     SetOne(collection + "/new" + std::to_string(n),
                            R"({"n":)" + std::to_string(n) + R"(,"p":")" + payload + "\"}"));
      });
    }
    std::this_thread::sleep_for(kBurstLead);
    millis.push_back(AliceMillis(alice, i));
    for (std::thread& creator : creators) creator.join();
    listener.Tick(alice, ++ticks);
  }
  return Percentile(millis, 50);
}

void WatchedCollectionStall(uint16_t port) {
  testing::HttpClient writer(port);
  for (int i = 0; i < kWatchedDocuments; ++i) {
    CommitMillis(writer, SetOne("pub/s" + std::to_string(i),
                                R"({"n":)" + std::to_string(i) + R"(,"p":"p"})"));
  }
  ListeningClient listener(port);
  int created = kWatchedDocuments;
  int ticks = 0;
  const double quiet = AliceMillisBehindBursts(port, "quiet", listener, created, ticks);
  const double watched = AliceMillisBehindBursts(port, "pub", listener, created, ticks);
  Report("small commit p50, creates under 300 query listens", watched, "ms",
         "creates nobody listens to", quiet, "ms", watched / quiet, "ratio < 2");
}

template <typename Decode>
double DecodeMillis(const std::string& text, Decode decode) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kDecodeRounds; ++i) {
    if (!decode(text).ok()) throw std::runtime_error("the record does not decode");
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
             .count() /
         kDecodeRounds;
}

void RecordDecoding() {
  const std::string text = R"({"n":0,"tags":)" + Numbers(limits::kMaxArrayElements) + "}";
  const double general =
      DecodeMillis(text, [](const std::string& t) { return DecodeFieldsText(t); });
  const double direct =
      DecodeMillis(text, [](const std::string& t) { return store::DecodeStoredFields(t); });
  Report("decode of a stored record of 10,000 elements", direct, "ms", "general decoder", general,
         "ms", direct / general, "ratio < 0.5");
}

}  // namespace

void RunCommitStallBenchmark() {
  // Before the server starts, so that it has the processor to itself.
  RecordDecoding();
  testing::TempDir dir;
  testing::ServerProcess server(ServerBinary(), dir.path() / "data", {"--open-rules"});
  LargeRecordStall(server.port());
  WatchedCollectionStall(server.port());
}

}  // namespace lyravine::bench
