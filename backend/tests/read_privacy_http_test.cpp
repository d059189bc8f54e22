// What a client learns about documents it may not read, over HTTP and the listen WebSocket:
// refusals that do not depend on the data, and user records without someone else's e-mail.
#include <gtest/gtest.h>

#include <string>

#include "two_accounts_fixture.h"
#include "ws_client.h"

namespace lyravine::testing {
namespace {

using nlohmann::json;

class ReadPrivacyHttpTest : public TwoAccountsTest {
 protected:
  // The user record as registration writes it.
  HttpResponse Register(const Session& session, const std::string& email) {
    // The name is taken from the first three characters of the session's e-mail. The stored e-mail
    // is the argument, so a test can try an address that isn't the caller's.
    return Commit(json::array({{{"set", "users/" + session.uid},
                                {"fields",
                                 {{"uid", session.uid},
                                  {"name", session.email.substr(0, 3)},
                                  {"isArtist", true},
                                  {"email", email}}}}}),
                  As(session));
  }
};

TEST_F(ReadPrivacyHttpTest, UserRecordsShowTheirEmailToTheirOwnerAlone) {
  ASSERT_EQ(Register(ann_, ann_.email).status, 200);
  ASSERT_EQ(Register(bob_, bob_.email).status, 200);
  // Registering with another account's e-mail is refused with 403.
  EXPECT_EQ(Register(bob_, ann_.email).status, 403) << "someone else's address";

  // This list is sent without a session. No user's e-mail may appear in it.
  const HttpResponse listed = client_->Get("/v1/documents/users");
  ASSERT_EQ(listed.status, 200) << listed.body;
  EXPECT_EQ(listed.body.find("@x.io"), std::string::npos) << listed.body;
  const json query = {
      {"query",
       {{"collection", "users"},
        {"where", json::array({{{"field", "isArtist"}, {"op", "=="}, {"value", true}}})}}}};
  const HttpResponse found = client_->Post("/v1/query", query.dump(), As(bob_));
  ASSERT_EQ(found.status, 200) << found.body;
  EXPECT_EQ(found.body.find(ann_.email), std::string::npos);
  // A query returns the caller's own record with its e-mail and other records without theirs.
  EXPECT_NE(found.body.find(bob_.email), std::string::npos) << "bob's own record";
  EXPECT_EQ(client_->Get("/v1/documents/users/" + ann_.uid, As(bob_)).body.find(ann_.email),
            std::string::npos);
  EXPECT_NE(client_->Get("/v1/documents/users/" + ann_.uid, As(ann_)).body.find(ann_.email),
            std::string::npos);
  const json by_email = {
      {"query",
       {{"collection", "users"},
        {"where", json::array({{{"field", "email"}, {"op", ">="}, {"value", "a"}}})}}}};
  // Filtering on the e-mail field is refused outright with 403, even as a range.
  EXPECT_EQ(client_->Post("/v1/query", by_email.dump(), As(bob_)).status, 403);

  // Over the WebSocket the session is sent first as an "auth" message. Document and query listens
  // then hide e-mails the same way as HTTP.
  WsClient ws(server_->port());
  ws.SendJson({{"type", "auth"}, {"token", bob_.token}});
  ws.SendJson({{"type", "listen"}, {"id", 1}, {"target", {{"document", "users/" + ann_.uid}}}});
  json snapshot = ws.Receive();
  ASSERT_EQ(snapshot["type"], "snapshot") << snapshot.dump();
  EXPECT_EQ(snapshot.dump().find(ann_.email), std::string::npos);
  ws.SendJson({{"type", "listen"}, {"id", 2}, {"target", {{"query", {{"collection", "users"}}}}}});
  snapshot = ws.Receive();
  ASSERT_EQ(snapshot["type"], "snapshot") << snapshot.dump();
  EXPECT_EQ(snapshot.dump().find(ann_.email), std::string::npos);
  EXPECT_NE(snapshot.dump().find(bob_.email), std::string::npos);
}

// The probe collects four refusals: query, count, update and listen. It runs once before and once
// after the notification exists, and both runs must match exactly, so the answers don't reveal
// whether a matching document exists.
TEST_F(ReadPrivacyHttpTest, RefusalsAreTheSameWhateverTheUnreadableDocumentsHold) {
  const std::string inbox = "users/" + ann_.uid + "/notifications/1/1";
  const json mine = {
      {"query",
       {{"collection", inbox},
        {"where", json::array({{{"field", "senderUID"}, {"op", "=="}, {"value", bob_.uid}}})}}}};
  const std::string absent = "/v1/documents/" + inbox + "/n1";
  auto probe = [&] {
    json answers = json::array();
    for (const char* route : {"/v1/query", "/v1/count"}) {
      const HttpResponse answer = client_->Post(route, mine.dump(), As(bob_));
      // Each HTTP answer is kept as a [status, body] pair. The listen answer is kept as the first
      // message received.
      answers.push_back({answer.status, answer.Json()});
    }
    const HttpResponse update = Commit(
        json::array({{{"update", inbox + "/n1"}, {"fields", {{"hasSeen", true}}}}}), As(bob_));
    answers.push_back({update.status, update.Json()});
    WsClient ws(server_->port());
    ws.SendJson({{"type", "auth"}, {"token", bob_.token}});
    ws.SendJson({{"type", "listen"}, {"id", 1}, {"target", mine}});
    answers.push_back(ws.Receive());
    return answers;
  };
  const json before = probe();
  // Bob's own commit creates notification n1 in ann's inbox.
  ASSERT_EQ(Commit(json::array({Notification(bob_, ann_, "n1")}), As(bob_)).status, 200);
  const json after = probe();
  EXPECT_EQ(before, after);
  EXPECT_EQ(before[0][0], 403);
  // The refusal names the whole collection path, not any document.
  EXPECT_EQ(before[0][1]["message"], "missing or insufficient permissions: list of " + inbox);
  EXPECT_EQ(before[2][0], 403);
  EXPECT_EQ(before[3]["code"], "permission-denied");
  // The owner reads the same path with 200, which shows the earlier refusals were about
  // permission.
  EXPECT_EQ(client_->Get(absent, As(ann_)).status, 200);
}

}  // namespace
}  // namespace lyravine::testing
