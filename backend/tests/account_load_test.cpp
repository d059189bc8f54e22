// A bounded load test of the account routes, measured against baselines of the same run: while
// one client floods the service with bogus sign-ins, another client's sign-in takes at most
// twice as long as on the idle service, and a refresh by the flooding client itself takes less
// than one idle sign-in, since it never waits for a password hash. The flood stops by itself
// once the measurements are done, and after a deadline at the latest.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "account_client.h"
#include "server_fixture.h"
#include "server_process.h"
#include "temp_dir.h"

namespace lyravine::testing {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr char kVictimAddress[] = "198.51.100.7";
constexpr char kFloodAddress[] = "203.0.113.5";
constexpr int kFloodClients = 16;
constexpr int kSamples = 7;
constexpr auto kFloodDeadline = std::chrono::seconds(120);
// How long a flooding client waits after a refusal, and the test between looks at the flood.
constexpr auto kPause = std::chrono::milliseconds(20);

// The median time `operation` takes over kSamples runs, in microseconds.
int64_t MedianMicros(const std::function<void()>& operation) {
  std::vector<int64_t> samples;
  for (int i = 0; i < kSamples; ++i) {
    const Clock::time_point start = Clock::now();
    operation();
    samples.push_back(
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
  }
  std::nth_element(samples.begin(), samples.begin() + kSamples / 2, samples.end());
  return samples[kSamples / 2];
}

// Clients that sign in with made-up e-mails (each costs the service a password hash) from one
// address, as fast as the service answers them, until destroyed or the deadline passes.
class SignInFlood {
 public:
  explicit SignInFlood(uint16_t port) {
    const Clock::time_point deadline = Clock::now() + kFloodDeadline;
    for (int client = 0; client < kFloodClients; ++client) {
      threads_.emplace_back([this, port, client, deadline] {
        AccountClient flood(port, kFloodAddress);
        for (int i = 0; !stop_ && Clock::now() < deadline; ++i) {
          const HttpResponse response = flood.Call(
              "signIn",
              {{"email", "bot" + std::to_string(client) + "-" + std::to_string(i) + "@x.io"},
               {"password", "guess-1"}});
          sent_ += 1;
          if (response.status == 429) std::this_thread::sleep_for(kPause);
        }
      });
    }
  }
  ~SignInFlood() {
    stop_ = true;
    for (std::thread& thread : threads_) thread.join();
  }
  int sent() const { return sent_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<int> sent_{0};
  std::vector<std::thread> threads_;
};

TEST(AccountLoadTest, AFloodOfSignInsStallsNeitherOtherClientsNorRefreshes) {
  TempDir data;
  // The product's own password-hash cost, which is what a flood makes expensive.
  ServerProcess server(kServerBinary, data.path(), {"--trusted-proxy", "127.0.0.1"});
  AccountClient victim(server.port(), kVictimAddress);
  AccountClient flooder(server.port(), kFloodAddress);
  victim.CallOk("signUp", {{"email", "ann@x.io"}, {"password", "secret1"}});
  std::string refresh_token =
      flooder.CallOk("signUp", {{"email", "bob@x.io"}, {"password", "secret1"}})["refreshToken"];
  const auto sign_in = [&] {
    EXPECT_EQ(victim.CodeOf("signIn", {{"email", "ann@x.io"}, {"password", "secret1"}}), "");
  };
  const auto refresh = [&] {
    const json session = flooder.CallOk("refresh", {{"refreshToken", refresh_token}});
    refresh_token = session.value("refreshToken", "");
  };

  // The idle baseline is taken before and after the flood, so that a machine whose load drifts
  // during the run biases neither way.
  const int64_t idle_before = MedianMicros(sign_in);
  int64_t flooded_sign_in = 0;
  int64_t flooded_refresh = 0;
  {
    SignInFlood flood(server.port());
    // Once answers come back, every flooding client has sent its first sign-in long since.
    while (flood.sent() < 2) std::this_thread::sleep_for(kPause);
    flooded_sign_in = MedianMicros(sign_in);
    flooded_refresh = MedianMicros(refresh);
  }
  const int64_t idle_sign_in = (idle_before + MedianMicros(sign_in)) / 2;
  RecordProperty("idle_sign_in_us", std::to_string(idle_sign_in));
  RecordProperty("flooded_sign_in_us", std::to_string(flooded_sign_in));
  RecordProperty("flooded_refresh_us", std::to_string(flooded_refresh));
  EXPECT_LE(flooded_sign_in, 2 * idle_sign_in)
      << "idle " << idle_sign_in << " us, flooded " << flooded_sign_in << " us";
  EXPECT_LT(flooded_refresh, idle_sign_in)
      << "idle sign-in " << idle_sign_in << " us, flooded refresh " << flooded_refresh << " us";
}

}  // namespace
}  // namespace lyravine::testing
