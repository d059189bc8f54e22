// The listens one connection and the whole server hold are bounded, against the real server.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "core/limits.h"
#include "server_fixture.h"
#include "ws_client.h"

namespace lyravine::testing {
namespace {

using nlohmann::json;

json Listen(std::size_t id, const std::string& document) {
  return {{"type", "listen"}, {"id", id}, {"target", {{"document", document}}}};
}

class ListenLimitsTest : public ServerTest {
 protected:
  // Opens `count` listens of one document on `ws` and reads their first snapshots.
  static void ListenMany(WsClient& ws, std::size_t first_id, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) ws.SendJson(Listen(first_id + i, "shared/doc"));
    for (std::size_t i = 0; i < count; ++i) {
      const json message = ws.Receive();
      ASSERT_EQ(message["type"], "snapshot") << message;
    }
  }
};

TEST_F(ListenLimitsTest, AConnectionHoldsAtMostItsShareOfListens) {
  WsClient ws(server_->port());
  ListenMany(ws, 0, limits::kMaxListensPerSession);
  ws.SendJson(Listen(limits::kMaxListensPerSession, "shared/doc"));
  const json refused = ws.Receive();
  EXPECT_EQ(refused["type"], "error");
  EXPECT_EQ(refused["code"], "resource-exhausted");
}

TEST_F(ListenLimitsTest, TheServerHoldsAtMostItsTotalOfListens) {
  constexpr std::size_t kConnections = limits::kMaxListensPerServer / limits::kMaxListensPerSession;
  static_assert(kConnections * limits::kMaxListensPerSession == limits::kMaxListensPerServer);
  std::vector<std::unique_ptr<WsClient>> full;
  for (std::size_t c = 0; c < kConnections; ++c) {
    full.push_back(std::make_unique<WsClient>(server_->port()));
    ASSERT_NO_FATAL_FAILURE(ListenMany(*full.back(), 0, limits::kMaxListensPerSession));
  }

  WsClient late(server_->port());
  late.SendJson(Listen(1, "other/doc"));
  const json refused = late.Receive();
  EXPECT_EQ(refused["type"], "error");
  EXPECT_EQ(refused["id"], 1);
  EXPECT_EQ(refused["code"], "resource-exhausted");

  // Listens that end make room again; the refused id is free.
  full.front()->SendJson(json{{"type", "unlisten"}, {"id", 0}});
  for (int attempt = 0;; ++attempt) {
    late.SendJson(Listen(1, "other/doc"));
    const json answer = late.Receive();
    if (answer["type"] == "snapshot") break;
    // The unlisten travels on another connection and may not have landed yet.
    ASSERT_LT(attempt, 100) << answer;
    EXPECT_EQ(answer["code"], "resource-exhausted");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace
}  // namespace lyravine::testing
