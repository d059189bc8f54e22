// A bounded load test: a small download on a server busy storing upload chunks of other users
// answers within twice the time it takes on the same server when idle. Idle and busy windows
// alternate in the same run, so that whatever else the shared machine does weighs on both alike
// (ratios only). The uploaders send chunks of 1 MiB, as the SDK does, back to back: each chunk
// is written and fsynced, which is what a download must never wait for.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "server_fixture.h"

namespace lyravine::testing {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int kUploaders = 4;
constexpr std::size_t kChunkBytes = std::size_t{1024} * 1024;
// The chunks an uploader sends at most, more than the test has time for. Its session declares
// one more, so that it never finishes: the load is chunks alone.
constexpr std::size_t kChunksPerUpload = 1000;
constexpr char kContentionUploadMib[] = "1024";
constexpr int kContentionRounds = 3;
constexpr int kSamplesPerWindow = 40;
// Samples are spread out, so that they meet the uploads in every phase of their work.
constexpr auto kSampleSpacing = std::chrono::milliseconds(25);
constexpr auto kPollInterval = std::chrono::milliseconds(5);
constexpr auto kMaxWait = std::chrono::seconds(30);

std::string SignUp(HttpClient& client, const std::string& email) {
  HttpResponse session =
      client.Post("/auth/v1/signUp", json{{"email", email}, {"password", "secret1"}}.dump());
  EXPECT_EQ(session.status, 200) << session.body;
  return session.Json()["idToken"];
}

// What the uploaders share with the measuring thread.
struct Load {
  std::atomic<bool> running{false};
  std::atomic<bool> stop{false};
  std::atomic<int> in_flight{0};  // chunks sent and not yet answered
  std::atomic<int> stored{0};     // chunks answered
};

// Sends chunks back to back while the load runs, until it stops or a chunk fails.
void Upload(uint16_t port, const std::string& token, int index, Load& load) {
  HttpClient client(port);
  const std::string chunk(kChunkBytes, static_cast<char>('a' + index));
  HttpResponse session = client.Post("/files/v1/uploads",
                                     json{{"path", "beats/load" + std::to_string(index) + ".mp3"},
                                          {"size", kChunkBytes * (kChunksPerUpload + 1)}}
                                         .dump(),
                                     Bearer(token));
  if (session.status != 200) {
    ADD_FAILURE() << "uploader " << index << ": " << session.body;
    load.stop = true;
    return;
  }
  const std::string target =
      "/files/v1/uploads/" + session.Json()["uploadId"].get<std::string>() + "?offset=";
  for (std::size_t sent = 0; sent < kChunksPerUpload && !load.stop;) {
    if (!load.running) {
      std::this_thread::sleep_for(kPollInterval);
      continue;
    }
    ++load.in_flight;
    HttpResponse answer =
        client.Post(target + std::to_string(sent * kChunkBytes), chunk, Bearer(token));
    --load.in_flight;
    if (answer.status != 200) {
      ADD_FAILURE() << "uploader " << index << ": " << answer.body;
      load.stop = true;
      return;
    }
    ++sent;
    ++load.stored;
  }
}

// Adds `target`'s download times in microseconds to `micros`.
void SampleDownloads(HttpClient& client, const std::string& target, std::vector<double>& micros) {
  for (int i = 0; i < kSamplesPerWindow; ++i) {
    const Clock::time_point start = Clock::now();
    const HttpResponse answer = client.Get(target);
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    EXPECT_EQ(answer.body, "hello");
    std::this_thread::sleep_for(kSampleSpacing);
  }
}

double Median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

// Waits for `condition`, at most kMaxWait; false when it did not come true.
bool WaitUntil(const std::function<bool()>& condition) {
  const Clock::time_point deadline = Clock::now() + kMaxWait;
  while (!condition()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
  return true;
}

TEST(FilesContentionTest, SmallDownloadsDoNotWaitForOtherUsersUploads) {
  TempDir data;
  ServerProcess server(kServerBinary, data.path(),
                       {"--password-hash-memory-mib", "8", "--password-hash-passes", "1",
                        "--max-upload-mib", kContentionUploadMib});
  HttpClient client(server.port());
  const std::string reader = SignUp(client, "reader@x.io");
  HttpResponse small = client.Post("/files/v1/o/covers%2Fsmall.jpg", "hello", Bearer(reader));
  ASSERT_EQ(small.status, 200) << small.body;
  const std::string address = small.Json()["downloadUrl"];
  const std::string target = address.substr(address.find("/files/v1/o/"));

  Load load;
  std::vector<std::thread> uploaders;
  // However the test ends, the uploaders stop and are joined.
  const std::unique_ptr<Load, std::function<void(Load*)>> joiner(&load, [&](Load* ending) {
    ending->stop = true;
    for (std::thread& uploader : uploaders) uploader.join();
  });
  for (int i = 0; i < kUploaders; ++i) {
    const std::string token = SignUp(client, "uploader" + std::to_string(i) + "@x.io");
    uploaders.emplace_back(Upload, server.port(), token, i, std::ref(load));
  }
  // A first run of the load warms up what a server's first uploads set up (memory for the
  // bodies, the sessions' files), which is not what this test measures.
  load.running = true;
  ASSERT_TRUE(WaitUntil([&] { return load.stored >= kUploaders || load.stop; }));
  std::vector<double> idle;
  std::vector<double> busy;
  int stored_while_busy = 0;
  for (int round = 0; round < kContentionRounds && !load.stop; ++round) {
    load.running = false;
    ASSERT_TRUE(WaitUntil([&] { return load.in_flight == 0; }));
    SampleDownloads(client, target, idle);
    const int stored_before = load.stored;
    load.running = true;
    SampleDownloads(client, target, busy);
    stored_while_busy += load.stored - stored_before;
  }
  load.stop = true;

  const double idle_median = Median(idle);
  const double busy_median = Median(busy);
  std::printf("small download: idle %.0f us, during uploads %.0f us (%.2fx), %d chunks stored\n",
              idle_median, busy_median, busy_median / idle_median, stored_while_busy);
  EXPECT_GE(stored_while_busy, kContentionRounds * kUploaders) << "the uploads hardly ran";
  EXPECT_LE(busy_median, 2 * idle_median);
}

}  // namespace
}  // namespace lyravine::testing
