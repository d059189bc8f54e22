// The party voice relay: one speaker's frames to 50 listeners, from sending to arrival, and the
// relay's processor time for one and for three speakers, against a bare WebSocket server that
// fans the same frames out with nothing of the relay's own.
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bare_fanout_server.h"
#include "bench_account.h"
#include "cli/operator_accounts.h"
#include "docs/set_write.h"
#include "process_stats.h"
#include "report.h"
#include "server_process.h"
#include "setup_check.h"
#include "temp_dir.h"
#include "voice_fleet.h"

namespace lyravine::bench {
namespace {

// Every fleet holds this many listeners after its speakers; Measure's expected count uses it.
constexpr int kListeners = 50;
// Prepare makes this many speaker accounts, so the three-speaker fleet can be taken from the front
// of the token list.
constexpr int kMaxSpeakers = 3;
constexpr auto kSpeaking = std::chrono::seconds(5);
constexpr const char* kParty = "benchParty";
constexpr const char* kVoiceToken = "BenchVoiceToken0123456789abcdef";

// Builds one set write; Check stops the benchmark if it cannot be built.
docs::Write Set(const std::string& path, Map fields) {
  Result<docs::Write> write = docs::SetWrite(path, std::move(fields));
  Check(write.status());
  return std::move(write).value();
}

// The speakers' ID tokens first, then the listeners'; written with a live party whose voice is
// open before the service starts.
std::vector<std::string> Prepare(const std::filesystem::path& data_dir) {
  cli::ServeSettings settings;
  settings.data_dir = data_dir;
  // A small hash memory and one pass, so the 53 sign-ups below hash quickly.
  settings.password_hash_memory_mib = 8;
  settings.password_hash_passes = 1;
  auto opened = cli::OperatorAccounts::Open(settings);
  Check(opened.status());
  cli::OperatorAccounts& store = **opened;
  const Timestamp now = store.clock().Now();
  std::vector<std::string> tokens;
  std::vector<docs::Write> writes;
  std::string host;
  // Accounts 0 to 2 are speakers and 3 to 52 are listeners, the order First relies on.
  for (int i = 0; i < kMaxSpeakers + kListeners; ++i) {
    const bool speaker = i < kMaxSpeakers;
    const BenchAccount account =
        SignUpInStore(store.accounts(),
                      (speaker ? "speaker" : "listener") + std::to_string(i) + "@bench.example");
    // The first speaker is the party's host: its uid becomes the party's artistID, and its role is
    // "artist".
    if (i == 0) host = account.uid;
    tokens.push_back(account.id_token);
    // Only the three speakers get canSpeak set to true.
    writes.push_back(Set(std::string("listeningParties/") + kParty + "/participants/" + account.uid,
                         Map{{"role", i == 0 ? "artist" : "fan"},
                             {"canSpeak", speaker},
                             {"handRaised", false},
                             {"joinedAt", now}}));
  }
  writes.push_back(Set(std::string("listeningParties/") + kParty,
                       Map{{"title", "Bench party"},
                           {"artistID", host},
                           {"status", "live"},
                           {"voiceEnabled", true},
                           {"voice", Map{{"provider", "agora"}, {"token", kVoiceToken}}}}));
  // The voice record carries the same token as the party and the fleet's Target, and expires 12 ×
  // 3600 × 1,000,000 = 43,200,000,000 µs after `now`.
  writes.push_back(Set(std::string("__partyVoice/") + kParty,
                       Map{{"token", kVoiceToken},
                           {"partyId", kParty},
                           {"issuedAt", now},
                           {"expiresAt", Timestamp{now.micros + int64_t{12} * 3600 * 1000000}}}));
  // All the writes are committed together, before the server process opens the data directory.
  Check(store.database().Commit(std::move(writes)).status());
  return tokens;
}

// User and system processor time of a process so far, from /proc/<pid>/stat.
double ProcessCpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The fields after the command name, which may hold spaces, start after its ')'.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    // Fields 14 and 15 are counted in clock ticks; 300 ticks at 100 per second give 3.0 seconds.
    if (i == 14 || i == 15) ticks += std::stod(field);  // utime, stime
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Run {
  double p99_ms = 0;
  double core_share = 0;  // processor time over wall time
};

// `speakers` of the fleet speak for kSpeaking; `cpu` reads the server's processor time.
template <typename Cpu>
Run Measure(VoiceFleet& fleet, int speakers, Cpu cpu) {
  // The reading is cumulative, so only the difference across Speak is used.
  const double cpu_before = cpu();
  const auto started = std::chrono::steady_clock::now();
  std::vector<double> latencies = fleet.Speak(speakers, kSpeaking);
  // Wall time covers the drain after the last frame as well, about 5.5 s in all.
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const double used = cpu() - cpu_before;
  // Each speaker's frames go to every listener and every other speaker: 1 × 50 × 250 = 12,500 for
  // one speaker, 3 × 52 × 250 = 39,000 for three.
  const std::size_t expected = static_cast<std::size_t>(speakers) * (kListeners + speakers - 1) *
                               static_cast<std::size_t>(kSpeaking / std::chrono::milliseconds(20));
  // Under 90 % of the expected arrivals counts as a failed run, not a latency figure.
  if (latencies.size() < expected * 9 / 10) {
    throw std::runtime_error("only " + std::to_string(latencies.size()) + " of " +
                             std::to_string(expected) + " frames arrived");
  }
  // Core share is processor time over wall time: 0.2 s used over 5.5 s is 0.036, shown as 3.6 % of
  // a core.
  return {Percentile(std::move(latencies), 99), used / wall};
}

std::vector<std::string> First(const std::vector<std::string>& tokens, int speakers) {
  // The first `speakers` speaker tokens, then all 50 listener tokens; First(tokens, 1) gives 51.
  std::vector<std::string> chosen(tokens.begin(), tokens.begin() + speakers);
  chosen.insert(chosen.end(), tokens.begin() + kMaxSpeakers, tokens.end());
  return chosen;
}

}  // namespace

void RunVoiceRelayBenchmark() {
  testing::TempDir dir;
  const std::vector<std::string> tokens = Prepare(dir.path() / "data");
  // The server starts on the data directory Prepare filled in.
  testing::ServerProcess server(ServerBinary(), dir.path() / "data");
  const pid_t pid = server.pid();
  // Reads the server process's cumulative processor time.
  const auto server_cpu = [pid] { return ProcessCpuSeconds(pid); };
  const VoiceFleet::Target relay{.port = server.port(),
                                 .path = "/v1/voice",
                                 .relay = true,
                                 .party_id = kParty,
                                 .voice_token = kVoiceToken};
  Run one;
  {
    VoiceFleet fleet(relay, First(tokens, 1));
    one = Measure(fleet, 1, server_cpu);
  }
  Run three;
  {
    VoiceFleet fleet(relay, First(tokens, kMaxSpeakers));
    three = Measure(fleet, kMaxSpeakers, server_cpu);
  }
  Run bare;
  {
    BareFanoutServer fanout;
    // relay stays false, so each client counts as joined after its handshake and the timestamp
    // sits at offset 0; the tokens only set the client count.
    VoiceFleet fleet({.port = fanout.port(), .path = "/"}, First(tokens, 1));
    bare = Measure(fleet, 1, [&fanout] { return fanout.CpuTime().count(); });
  }
  // Each report sets the relay's figure beside a baseline together with their ratio, here one
  // speaker's p99 against the bare fan-out's.
  Report("voice relay, frame in to frame out, 1 speaker, 50 listeners, p99", one.p99_ms, "ms",
         "bare WebSocket fan-out p99", bare.p99_ms, "ms", one.p99_ms / bare.p99_ms, "p99 < 30 ms");
  Report("voice relay processor time, 1 speaker, 50 listeners", one.core_share * 100, "% of a core",
         "bare WebSocket fan-out", bare.core_share * 100, "% of a core",
         one.core_share / bare.core_share, "< 5 % of a core");
  // Three speakers are compared with one speaker on the same relay, not with the bare server.
  Report("voice relay processor time, 3 speakers, 50 listeners", three.core_share * 100,
         "% of a core", "1 speaker", one.core_share * 100, "% of a core",
         three.core_share / one.core_share, "3 speakers <= 3.3 x 1 speaker");
}

}  // namespace lyravine::bench
