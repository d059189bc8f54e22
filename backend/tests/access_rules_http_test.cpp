// The access rules as clients meet them over HTTP and the listen WebSocket: the caller comes
// from the ID token, refusals are 403 permission-denied, and a WebSocket acts for nobody until
// it authenticates.
#include <gtest/gtest.h>

#include <string>

#include "two_accounts_fixture.h"
#include "ws_client.h"

namespace lyravine::testing {
namespace {

using nlohmann::json;

class AccessRulesHttpTest : public TwoAccountsTest {};

TEST_F(AccessRulesHttpTest, RequestsActForTheTokensUser) {
  const std::string path = "/v1/documents/users/" + ann_.uid + "/notifications/1/1/n1";
  EXPECT_EQ(Commit(json::array({Notification(bob_, ann_, "n1")}), As(bob_)).status, 200);
  // A notification that claims another sender is refused, and so is one without credentials.
  HttpResponse forged = Commit(json::array({Notification(ann_, ann_, "n2")}), As(bob_));
  EXPECT_EQ(forged.status, 403);
  EXPECT_EQ(forged.Json()["code"], "permission-denied");
  EXPECT_EQ(Commit(json::array({Notification(bob_, ann_, "n3")}), {}).status, 403);

  EXPECT_EQ(client_->Get(path, As(ann_)).status, 200);
  EXPECT_EQ(client_->Get(path, As(bob_)).status, 403);
  EXPECT_EQ(client_->Get(path).status, 403);
  const json list = {{"query", {{"collection", "users/" + ann_.uid + "/notifications/1/1"}}}};
  EXPECT_EQ(client_->Post("/v1/query", list.dump(), As(ann_)).status, 200);
  EXPECT_EQ(client_->Post("/v1/query", list.dump(), As(bob_)).status, 403);
  EXPECT_EQ(client_->Post("/v1/count", list.dump(), As(bob_)).status, 403);
  EXPECT_EQ(client_->Get(path, {{"Authorization", "Bearer not-a-token"}}).status, 401);
}

TEST_F(AccessRulesHttpTest, TheListenSocketActsForTheUserItAuthenticatedAs) {
  const std::string path = "users/" + ann_.uid + "/notifications/1/1/n1";
  WsClient ws(server_->port());
  ws.SendJson({{"type", "listen"}, {"id", 1}, {"target", {{"document", path}}}});
  json answer = ws.Receive();
  EXPECT_EQ(answer["type"], "error");
  EXPECT_EQ(answer["id"], 1);
  EXPECT_EQ(answer["code"], "permission-denied");

  ws.SendJson({{"type", "auth"}, {"token", "garbage"}});
  answer = ws.Receive();
  EXPECT_EQ(answer["code"], "unauthenticated");
  EXPECT_TRUE(answer["id"].is_null());

  ws.SendJson({{"type", "auth"}, {"token", ann_.token}});
  ws.SendJson({{"type", "listen"}, {"id", 2}, {"target", {{"document", path}}}});
  answer = ws.Receive();
  EXPECT_EQ(answer["type"], "snapshot") << answer.dump();
  EXPECT_EQ(answer["document"]["exists"], false);
  ASSERT_EQ(Commit(json::array({Notification(bob_, ann_, "n1")}), As(bob_)).status, 200);
  answer = ws.Receive();
  EXPECT_EQ(answer["type"], "snapshot");
  EXPECT_EQ(answer["document"]["exists"], true);

  // After signing out, the next change of the listened document ends the listen.
  ws.SendJson({{"type", "auth"}, {"token", nullptr}});
  ASSERT_EQ(
      client_
          ->Post("/v1/commit", json{{"writes", json::array({{{"delete", path}}})}}.dump(), As(ann_))
          .status,
      200);
  answer = ws.Receive();
  EXPECT_EQ(answer["type"], "error");
  EXPECT_EQ(answer["id"], 2);
  EXPECT_EQ(answer["code"], "permission-denied");
}

}  // namespace
}  // namespace lyravine::testing
