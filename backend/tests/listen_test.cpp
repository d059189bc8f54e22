// Live listeners over the /v1/listen WebSocket against the real server.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "server_fixture.h"
#include "ws_client.h"

namespace lyravine::testing {
namespace {

using nlohmann::json;

// Keeps the paths of the changes of one type as a set, so the order the server lists them in does
// not matter; for changes [added s1, removed s3] and type "added" it gives {s1}.
std::set<std::string> ChangedPaths(const json& snapshot, const std::string& type) {
  std::set<std::string> paths;
  for (const json& change : snapshot["changes"]) {
    if (change["type"] == type) paths.insert(change["path"].get<std::string>());
  }
  return paths;
}

// Paths in `a` that are not in `b`. With a = {s1, s5, s4} and b = {s5, s4, s3} it gives {s1} when
// called as (current, previous), and {s3} when called as (previous, current).
std::set<std::string> Difference(const std::vector<std::string>& a,
                                 const std::vector<std::string>& b) {
  std::set<std::string> out(a.begin(), a.end());
  for (const std::string& path : b) out.erase(path);
  return out;
}

// `target` holds either {"document": path} or {"query": ...}, so this one builder serves both
// kinds of listen.
json Listen(int id, const json& target) {
  return {{"type", "listen"}, {"id", id}, {"target", target}};
}

// A wrong type is a non-fatal failure and the message is still returned, so the test goes on and
// the printed message shows what arrived instead.
json ReceiveOfType(WsClient& ws, const std::string& type) {
  json message = ws.Receive();
  EXPECT_EQ(message["type"], type) << message;
  return message;
}

class ListenTest : public ServerTest {};

TEST_F(ListenTest, QueryWindowFollowsCommitsAndMatchesFreshQueries) {
  // Songs that carry `preRelease` already, so the service's own default adds no commits here.
  CommitOk(json::parse(R"([
    {"set":"songs/s1","fields":{"plays":10,"preRelease":false}},
    {"set":"songs/s2","fields":{"plays":20,"preRelease":false}},
    {"set":"songs/s3","fields":{"plays":30,"preRelease":false}},
    {"set":"songs/s4","fields":{"plays":40,"preRelease":false}},
    {"set":"songs/s5","fields":{"plays":50,"preRelease":false}}])"));
  // The top three songs by plays, highest first; with plays 10 to 50 the window starts as s5, s4,
  // s3.
  const json query = json::parse(
      R"({"collection":"songs","orderBy":[{"field":"plays","direction":"desc"}],"limit":3})");
  WsClient ws(server_->port());
  ws.SendJson(Listen(1, {{"query", query}}));
  json first = ReceiveOfType(ws, "snapshot");
  EXPECT_EQ(first["id"], 1);
  // `previous` holds the window before each commit, in order, as the baseline for the next added
  // and removed sets.
  std::vector<std::string> previous = Paths(first["documents"]);
  EXPECT_EQ(previous, (std::vector<std::string>{"songs/s5", "songs/s4", "songs/s3"}));
  // A first snapshot reports every document in the window as added.
  EXPECT_EQ(ChangedPaths(first, "added"), std::set<std::string>(previous.begin(), previous.end()));

  // Traced through: s1,s5,s4 then s1,s4,s3 then s1,s3,s2 then s1,s6,s3 (s2 leaves) then s1,s6,s3
  // unchanged.
  const std::vector<std::string> commits = {
      R"([{"update":"songs/s1","fields":{"plays":100}}])",  // s1 enters on top, s3 leaves
      R"([{"update":"songs/s5","fields":{"plays":0}}])",    // s5 leaves, s3 comes back
      R"([{"delete":"songs/s4"}])",                         // s4 leaves, s2 enters
      R"([{"set":"songs/s6","fields":{"plays":35,"preRelease":false}}])",  // s6 enters mid
      R"([{"update":"songs/s1","fields":{"plays":101}}])",                 // s1 changes and stays
  };
  // Holds the final snapshot so that its modified set can be checked after the loop.
  json last;
  for (const std::string& writes : commits) {
    SCOPED_TRACE(writes);
    const json commit = CommitOk(json::parse(writes));
    // Each commit must produce exactly one snapshot carrying that commit's version, or the reads
    // fall out of step with the commits.
    const json snapshot = ReceiveOfType(ws, "snapshot");
    last = snapshot;
    EXPECT_EQ(snapshot["id"], 1);
    EXPECT_EQ(snapshot["version"], commit["version"]);
    const std::vector<std::string> current = Paths(snapshot["documents"]);
    // The live window must equal a fresh query run after the commit, so the incrementally kept
    // window agrees with recomputation.
    EXPECT_EQ(current, Paths(Query(query)));
    EXPECT_EQ(ChangedPaths(snapshot, "added"), Difference(current, previous));
    EXPECT_EQ(ChangedPaths(snapshot, "removed"), Difference(previous, current));
    for (const json& change : snapshot["changes"]) {
      // A removed change has no new position and an added one has no old position, and both must
      // report -1 there; modified changes have both indices and are not checked here.
      const char* unused_index = change["type"] == "removed" ? "newIndex"
                                 : change["type"] == "added" ? "oldIndex"
                                                             : nullptr;
      if (unused_index != nullptr) {
        EXPECT_EQ(change[unused_index], -1) << change;
      }
    }
    previous = current;
  }
  // Only the last commit keeps the same members while changing one of them, so its sole modified
  // change must be s1.
  EXPECT_EQ(ChangedPaths(last, "modified"), std::set<std::string>{"songs/s1"});
}

TEST_F(ListenTest, DocumentListenReportsAbsenceThenEveryChange) {
  // Not a user record: the service's own trigger adds a library to those, a change of its own.
  WsClient ws(server_->port());
  ws.SendJson(Listen(7, {{"document", "people/u1"}}));
  const json absent = ReceiveOfType(ws, "snapshot");
  // A listen on a path that was never written still gets a snapshot, with exists false and version
  // 0.
  EXPECT_EQ(absent["document"], json::parse(R"({"path":"people/u1","exists":false,"version":0})"));

  const json set = CommitOk(json::parse(R"([{"set":"people/u1","fields":{"name":"Ann"}}])"));
  const json present = ReceiveOfType(ws, "snapshot");
  EXPECT_EQ(present["version"], set["version"]);
  EXPECT_EQ(present["document"]["fields"], json({{"name", "Ann"}}));
  // The snapshot, and the document inside it, both carry the version of the commit that wrote it.
  EXPECT_EQ(present["document"]["version"], set["version"]);

  CommitOk(json::parse(R"([{"delete":"people/u1"}])"));
  EXPECT_EQ(ReceiveOfType(ws, "snapshot")["document"]["exists"], false);
}

TEST_F(ListenTest, BadMessagesGetErrorsAndTheConnectionKeepsWorking) {
  WsClient ws(server_->port());
  struct Case {
    std::string message;
    // This is json so that null can be expected where the message has no usable id, as with
    // non-JSON text or a string id.
    json id;
    std::string code;
  };
  const std::vector<Case> cases = {
      {"not json", nullptr, "invalid-argument"},
      {R"({"type":"subscribe","id":4})", 4, "invalid-argument"},
      {R"({"type":"listen","id":5,"target":{"query":{"collection":"songs",
          "where":[{"field":"a","op":"~","value":1}]}}})",
       5, "invalid-argument"},
      {R"({"type":"listen","id":6,"target":{"document":"songs"}})", 6, "invalid-argument"},
      {R"({"type":"listen","id":"x","target":{"document":"songs/s1"}})", nullptr,
       "invalid-argument"},
      {R"({"type":"unlisten","id":99})", 99, "not-found"},
      {R"({"type":"listen","id":7,"target":{"document":"__accounts/u1"}})", 7, "permission-denied"},
      {R"({"type":"listen","id":8,"target":{"query":{"collection":"__accounts"}}})", 8,
       "permission-denied"},
  };
  // Every case gets exactly one error before the next message is sent, so each receive pairs with
  // its own case on the one connection.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ws.Send(c.message);
    const json error = ReceiveOfType(ws, "error");
    EXPECT_EQ(error["id"], c.id);
    EXPECT_EQ(error["code"], c.code);
    EXPECT_FALSE(error["message"].get<std::string>().empty());
  }
  // Id 5 first belonged to the listen refused for the bad operator; a failed listen does not hold
  // on to its id.
  ws.SendJson(Listen(5, {{"document", "songs/s1"}}));  // the id of a failed listen is free
  EXPECT_EQ(ReceiveOfType(ws, "snapshot")["id"], 5);
  // Id 5 is now active, so a second listen with it is refused, and the first listen keeps working,
  // as the commit to s1 shows.
  ws.SendJson(Listen(5, {{"document", "songs/s2"}}));
  const json duplicate = ReceiveOfType(ws, "error");
  EXPECT_EQ(duplicate["id"], 5);
  const json commit = CommitOk(json::parse(R"([{"set":"songs/s1","fields":{"a":1}}])"));
  const json snapshot = ReceiveOfType(ws, "snapshot");
  EXPECT_EQ(snapshot["id"], 5);
  EXPECT_EQ(snapshot["version"], commit["version"]);
}

TEST_F(ListenTest, UnlistenStopsSnapshots) {
  WsClient ws(server_->port());
  ws.SendJson(Listen(1, {{"document", "docs/a"}}));
  ws.SendJson(Listen(2, {{"document", "docs/b"}}));
  // The two first snapshots may come in either order, so they are compared as a set.
  std::set<int> first_ids;
  first_ids.insert(ReceiveOfType(ws, "snapshot")["id"].get<int>());
  first_ids.insert(ReceiveOfType(ws, "snapshot")["id"].get<int>());
  EXPECT_EQ(first_ids, (std::set<int>{1, 2}));

  ws.SendJson(json{{"type", "unlisten"}, {"id", 1}});
  // Both commits touch b; the first touches a too. Snapshots come in commit order, so once the
  // second commit's snapshot for b is in, anything for a would have arrived before it.
  const json both = CommitOk(json::parse(R"([{"set":"docs/a","fields":{}},
                                             {"set":"docs/b","fields":{}}])"));
  const json only_b = CommitOk(json::parse(R"([{"set":"docs/b","fields":{"n":1}}])"));
  // Exactly two snapshots are read, in commit order, and both must belong to listen 2.
  for (const json& commit : {both, only_b}) {
    const json snapshot = ReceiveOfType(ws, "snapshot");
    EXPECT_EQ(snapshot["id"], 2);
    EXPECT_EQ(snapshot["version"], commit["version"]);
  }
}

TEST_F(ListenTest, OneConnectionCarriesManyListensOfOneTarget) {
  WsClient ws(server_->port());
  constexpr int kListens = 20;
  for (int id = 0; id < kListens; ++id) ws.SendJson(Listen(id, {{"document", "shared/doc"}}));
  // Reads away the initial snapshots so that the next reads see only what the commit produced.
  for (int i = 0; i < kListens; ++i) ReceiveOfType(ws, "snapshot");
  const json commit = CommitOk(json::parse(R"([{"set":"shared/doc","fields":{"v":1}}])"));
  std::set<int> ids;
  for (int i = 0; i < kListens; ++i) {
    const json snapshot = ReceiveOfType(ws, "snapshot");
    EXPECT_EQ(snapshot["version"], commit["version"]);
    EXPECT_EQ(snapshot["document"]["fields"], json({{"v", 1}}));
    ids.insert(snapshot["id"].get<int>());
  }
  // Twenty reads with twenty distinct ids mean each listen got exactly one snapshot for the
  // commit.
  EXPECT_EQ(ids.size(), static_cast<std::size_t>(kListens));
}

TEST_F(ListenTest, AClientThatDoesNotReadIsClosedAsTooSlow) {
  // Each commit fans out one 32 KiB snapshot per registered listen; without reading, the socket
  // buffers and then the session's bounded queue fill up. There are many more commits than
  // needed so that the listens are surely registered before the last ones.
  const std::string payload(std::size_t{32} * 1024, 'p');
  // The large document is written before the connection opens, so even the first snapshots are
  // large.
  CommitOk(json::array({{{"set", "big/doc"}, {"fields", {{"payload", payload}}}}}));
  WsClient ws(server_->port());
  constexpr int kListens = 1000;
  // The client never reads: 1000 listens times 32 KiB is roughly 31 MiB queued for each commit.
  for (int id = 0; id < kListens; ++id) ws.SendJson(Listen(id, {{"document", "big/doc"}}));
  for (int round = 0; round < 30; ++round) {
    CommitOk(json::array({{{"update", "big/doc"}, {"fields", {{"round", round}}}}}));
  }
  // 1008 is the standard WebSocket close code for a policy violation.
  EXPECT_EQ(ws.WaitForClose(), 1008);  // policy violation
  // The server keeps serving HTTP after dropping the slow client.
  EXPECT_EQ(client_->Get("/healthz").status, 200);
}

}  // namespace
}  // namespace lyravine::testing
