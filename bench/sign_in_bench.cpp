// Sign-ins per second at the service's default argon2id cost, against raw argon2id hashes of
// libsodium with the same parameters in this process, so the ratio shows the service's overhead.
#include <sodium.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <exception>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "auth/password_hasher.h"
#include "bench_account.h"
#include "core/limits.h"
#include "http_client.h"
#include "process_stats.h"
#include "report.h"
#include "server_process.h"
#include "temp_dir.h"

namespace lyravine::bench {
namespace {

constexpr int kSequentialRounds = 15;
constexpr int kConcurrentSignIns = 24;
// As many clients as the service has hashing threads, so every one of them is busy.
constexpr int kConcurrentClients = static_cast<int>(limits::kPasswordHashThreads);
constexpr std::size_t kBytesPerMib = std::size_t{1024} * 1024;
constexpr std::size_t kDigestBytes = 32;
constexpr const char* kEmail = "sign-in@bench.example";
constexpr const char* kPassword = "bench-password";

// Runs `work(i)` for i in [0, count) spread over kConcurrentClients threads; operations per
// second. Throws when any operation failed.
template <typename Work>
double PerSecond(int count, Work work) {
  std::atomic<int> failures{0};
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> workers;
  for (int t = 0; t < kConcurrentClients; ++t) {
    workers.emplace_back([&, t] {
      for (int i = t; i < count; i += kConcurrentClients) {
        try {
          work(i);
        } catch (const std::exception&) {
          ++failures;
        }
      }
    });
  }
  for (auto& worker : workers) worker.join();
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (failures > 0) throw std::runtime_error(std::to_string(failures) + " operations failed");
  return count / elapsed;
}

// One argon2id hash as the service computes it for a sign-in; throws when it fails.
void RawHash(const auth::PasswordHashCost& cost) {
  unsigned char salt[crypto_pwhash_SALTBYTES];
  randombytes_buf(salt, sizeof salt);
  unsigned char digest[kDigestBytes];
  if (crypto_pwhash(digest, sizeof digest, kPassword, std::char_traits<char>::length(kPassword),
                    salt, cost.passes, std::size_t{cost.memory_mib} * kBytesPerMib,
                    crypto_pwhash_ALG_ARGON2ID13) != 0) {
    throw std::runtime_error("raw argon2id hashing failed");
  }
}

void SignIn(testing::HttpClient& client) {
  const auto answer = client.Post("/auth/v1/signIn", CredentialsJson(kEmail, kPassword));
  if (answer.status != 200) throw std::runtime_error("sign-in failed: " + answer.body);
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Alternates one raw hash and one sign-in, so that both see the same machine load; the
// operations per second of each, from the median time.
std::pair<double, double> SequentialRates(const auth::PasswordHashCost& cost,
                                          testing::HttpClient& client) {
  std::vector<double> hashes, sign_ins;
  for (int i = 0; i < kSequentialRounds; ++i) {
    auto start = std::chrono::steady_clock::now();
    RawHash(cost);
    hashes.push_back(Seconds(start));
    start = std::chrono::steady_clock::now();
    SignIn(client);
    sign_ins.push_back(Seconds(start));
  }
  return {1 / Percentile(hashes, 50), 1 / Percentile(sign_ins, 50)};
}

// Sign-ins per second with every hashing thread of the service busy.
double ConcurrentSignInsPerSecond(uint16_t port) {
  // A deque, because a client owns its io_context and cannot move.
  std::deque<testing::HttpClient> connections;
  for (int c = 0; c < kConcurrentClients; ++c) connections.emplace_back(port);
  return PerSecond(kConcurrentSignIns, [&](int i) { SignIn(connections[i % kConcurrentClients]); });
}

}  // namespace

void RunSignInBenchmark() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium failed to start");
  const auth::PasswordHashCost cost;
  const std::string parameters = "argon2id m=" + std::to_string(cost.memory_mib) +
                                 " MiB t=" + std::to_string(cost.passes) + " p=1";
  testing::TempDir dir;
  testing::ServerProcess server(ServerBinary(), dir.path() / "data",
                                {"--password-hash-memory-mib", std::to_string(cost.memory_mib),
                                 "--password-hash-passes", std::to_string(cost.passes)});
  testing::HttpClient client(server.port());
  SignUp(client, kEmail, kPassword);

  const auto [raw, sequential] = SequentialRates(cost, client);
  const double raw_parallel = PerSecond(kConcurrentSignIns, [&](int) { RawHash(cost); });
  const double concurrent = ConcurrentSignInsPerSecond(server.port());

  const std::string threads = std::to_string(kConcurrentClients);
  Report("sign-ins/s over HTTP, 1 client (" + parameters + ")", sequential, "sign-in/s",
         "raw argon2id, 1 thread", raw, "hash/s", sequential / raw, "none set");
  Report("sign-ins/s over HTTP, " + threads + " clients (" + parameters + ")", concurrent,
         "sign-in/s", "raw argon2id, " + threads + " threads", raw_parallel, "hash/s",
         concurrent / raw_parallel, "none set");
}

}  // namespace lyravine::bench
