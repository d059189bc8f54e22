// Votes and reactions of premium fans at once, over HTTP transactions against the real server
// and its rules: every choice is counted exactly once, a fan voting from two places ends with
// one ballot, and a reaction kind's count always equals the fans who hold it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "inner_circle_fixture.h"

namespace lyravine::testing {
namespace {

using nlohmann::json;

constexpr int kFans = 50;
constexpr int kAnswers = 3;
constexpr int kMaxChoiceAttempts = 2000;
const json kVotedAt = {{"$timestamp", 1765000000000000}};

// Runs `attempt` until it commits: true when committed, false when aborted by a concurrent
// change (read again and retry); anything else throws.
void UntilCommitted(const std::function<bool()>& attempt) {
  for (int i = 0; i < kMaxChoiceAttempts; ++i) {
    if (attempt()) return;
  }
  throw std::runtime_error("no commit after " + std::to_string(kMaxChoiceAttempts) + " attempts");
}

bool Committed(const HttpResponse& commit) {
  if (commit.status == 200) return true;
  if (commit.status == 409 && commit.Json()["code"] == "aborted") return false;
  throw std::runtime_error("commit failed: " + commit.body);
}

json BatchGet(HttpClient& client, const Headers& auth, const std::vector<std::string>& paths) {
  const HttpResponse read = client.Post("/v1/batchGet", json{{"paths", paths}}.dump(), auth);
  if (read.status != 200) throw std::runtime_error("batchGet failed: " + read.body);
  return read.Json()["documents"];
}

bool Holds(const json& selected, const std::string& kind) {
  return std::find(selected.begin(), selected.end(), json(kind)) != selected.end();
}

json Precondition(const json& document) { return {{"version", document["version"]}}; }

// One try of a fan's choice, as the voting transaction runs it: read the vote and the ballot; a
// first ballot adds one to the answer and to the total, a changed one moves one count, the same
// answer writes nothing.
bool TryChoose(HttpClient& client, const Headers& auth, const std::string& vote,
               const std::string& uid, int index) {
  const std::string ballot_path = vote + "/votes/" + uid;
  const json documents = BatchGet(client, auth, {vote, ballot_path});
  const json& stored = documents[0];
  const json& ballot = documents[1];
  const json& counts = stored["fields"]["counts"];
  const auto count = [&](int answer) { return counts.value(std::to_string(answer), 0); };
  const json ballot_fields = {{"selectedIndex", index}, {"votedAt", kVotedAt}};
  json writes;
  if (!ballot["exists"]) {
    writes = {
        {{"set", ballot_path}, {"fields", ballot_fields}, {"precondition", Precondition(ballot)}},
        {{"update", vote},
         {"fields",
          {{"totalVotes", stored["fields"]["totalVotes"].get<int>() + 1},
           {"counts." + std::to_string(index), count(index) + 1}}},
         {"precondition", Precondition(stored)}}};
  } else {
    const int old = ballot["fields"]["selectedIndex"];
    if (old == index) {
      writes = {{{"verify", vote}, {"precondition", Precondition(stored)}},
                {{"verify", ballot_path}, {"precondition", Precondition(ballot)}}};
    } else {
      writes = {{{"update", ballot_path},
                 {"fields", ballot_fields},
                 {"precondition", Precondition(ballot)}},
                {{"update", vote},
                 {"fields",
                  {{"counts." + std::to_string(old), count(old) - 1},
                   {"counts." + std::to_string(index), count(index) + 1}}},
                 {"precondition", Precondition(stored)}}};
    }
  }
  return Committed(client.Post("/v1/commit", json{{"writes", writes}}.dump(), auth));
}

// One try of a tap on a reaction kind, as the reaction bar runs it: read the fan's reaction
// record, turn the kind on when it is off and off when it is on, and move its count with it.
bool TryTap(HttpClient& client, const Headers& auth, const std::string& post,
            const std::string& uid, const std::string& kind) {
  const std::string reaction_path = post + "/reactions/" + uid;
  const json documents = BatchGet(client, auth, {post, reaction_path});
  const json& stored = documents[0];
  const json& reaction = documents[1];
  json selected =
      reaction["exists"] ? reaction["fields"].value("selected", json::array()) : json::array();
  json next = json::array();
  bool was_on = false;
  for (const json& held : selected) {
    if (held == kind) {
      was_on = true;
    } else {
      next.push_back(held);
    }
  }
  if (!was_on) next.push_back(kind);
  const int count = stored["fields"]["reactionCounts"].value(kind, 0);
  const json writes = {{{"set", reaction_path},
                        {"fields", {{"selected", next}}},
                        {"precondition", Precondition(reaction)}},
                       {{"update", post},
                        {"fields", {{"reactionCounts." + kind, count + (was_on ? -1 : 1)}}},
                        {"precondition", Precondition(stored)}}};
  return Committed(client.Post("/v1/commit", json{{"writes", writes}}.dump(), auth));
}

// Runs every job on a thread of its own, all started together; a failure of one is reported.
void AllAtOnce(const std::vector<std::function<void(HttpClient&)>>& jobs, uint16_t port) {
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  threads.reserve(jobs.size());
  for (const auto& job : jobs) {
    threads.emplace_back([&, job] {
      try {
        HttpClient client(port);
        ++ready;
        while (ready.load() < static_cast<int>(jobs.size())) std::this_thread::yield();
        job(client);
      } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
}

class InnerCircleVotesTest : public InnerCircleTest {
 protected:
  std::string VotePath() const { return "users/" + artist_.uid + "/premiumVotes/v1"; }
  std::string PostPath() const { return "users/" + artist_.uid + "/studioDiaries/p1"; }

  // An open vote with three answers and a text post, as the artist publishes them.
  void Publish() {
    CommitOk({{{"set", VotePath()},
               {"fields",
                {{"question", "Next single?"},
                 {"options", {"Ember", "Tide", "Glass"}},
                 {"createdAt", kVotedAt},
                 {"isActive", true},
                 {"totalVotes", 0},
                 {"counts", {{"0", 0}, {"1", 0}, {"2", 0}}},
                 {"createdBy", artist_.uid}}}},
              {{"set", PostPath()},
               {"fields",
                {{"type", "text"},
                 {"text", "Day one"},
                 {"caption", ""},
                 {"authorId", artist_.uid},
                 {"createdAt", kVotedAt},
                 {"reactionCounts", {{"🔥", 0}, {"🎧", 0}, {"🖤", 0}, {"✨", 0}}}}}}},
             artist_.auth);
  }

  void ChooseAtOnce(const std::map<int, int>& choices) {
    std::vector<std::function<void(HttpClient&)>> jobs;
    for (const auto& choice : choices) {
      const Person& fan = fans_[static_cast<std::size_t>(choice.first)];
      const int index = choice.second;
      jobs.emplace_back([this, fan, index](HttpClient& c) {
        UntilCommitted([&] { return TryChoose(c, fan.auth, VotePath(), fan.uid, index); });
      });
    }
    AllAtOnce(jobs, server_->port());
  }

  // Checks the vote's invariant against every fan's ballot, read by the fan.
  void ExpectCountsMatchBallots(const std::map<int, int>& expected) {
    std::array<int, kAnswers> held{};
    int ballots = 0;
    for (const auto& [fan, index] : expected) {
      const Person& person = fans_[static_cast<std::size_t>(fan)];
      const json ballot = Read(VotePath() + "/votes/" + person.uid, person.auth);
      ASSERT_TRUE(ballot["exists"]) << "fan " << fan << " has no ballot";
      EXPECT_EQ(ballot["fields"]["selectedIndex"], index) << "fan " << fan;
      ++held[static_cast<std::size_t>(ballot["fields"]["selectedIndex"].get<int>())];
      ++ballots;
    }
    const json vote = Read(VotePath(), artist_.auth)["fields"];
    EXPECT_EQ(vote["totalVotes"], ballots);
    for (int answer = 0; answer < kAnswers; ++answer) {
      EXPECT_EQ(vote["counts"][std::to_string(answer)], held[static_cast<std::size_t>(answer)])
          << "answer " << answer;
    }
  }
};

TEST_F(InnerCircleVotesTest, FiftyFansChooseAtOnceThenHalfChange) {
  SignUpCircle(kFans);
  CloseRules();
  Publish();
  std::map<int, int> choices;
  for (int fan = 0; fan < kFans; ++fan) choices[fan] = fan % kAnswers;
  ChooseAtOnce(choices);
  ExpectCountsMatchBallots(choices);

  std::map<int, int> changes;
  for (int fan = 0; fan < kFans; fan += 2) changes[fan] = (fan + 1) % kAnswers;
  ChooseAtOnce(changes);
  for (const auto& [fan, index] : changes) choices[fan] = index;
  ExpectCountsMatchBallots(choices);
}

TEST_F(InnerCircleVotesTest, OneFanVotingFromTwoPlacesAtOnceHasOneBallot) {
  SignUpCircle(1);
  CloseRules();
  Publish();
  const Person& fan = fans_[0];
  for (int round = 0; round < 5; ++round) {
    std::vector<std::function<void(HttpClient&)>> places;
    for (int index : {round % kAnswers, (round + 1) % kAnswers}) {
      places.emplace_back([&, index](HttpClient& c) {
        UntilCommitted([&] { return TryChoose(c, fan.auth, VotePath(), fan.uid, index); });
      });
    }
    AllAtOnce(places, server_->port());
    const json ballot = Read(VotePath() + "/votes/" + fan.uid, fan.auth)["fields"];
    const json vote = Read(VotePath(), artist_.auth)["fields"];
    EXPECT_EQ(vote["totalVotes"], 1) << "round " << round;
    for (int answer = 0; answer < kAnswers; ++answer) {
      EXPECT_EQ(vote["counts"][std::to_string(answer)], ballot["selectedIndex"] == answer ? 1 : 0)
          << "round " << round << ", answer " << answer;
    }
  }
}

TEST_F(InnerCircleVotesTest, AKindTurnedOnFromTwoPlacesCountsAsItsSelections) {
  SignUpCircle(2);
  CloseRules();
  Publish();
  const std::string kind = "🔥";
  const auto expect_count_matches = [&](const std::string& when) {
    int holding = 0;
    for (const Person& fan : fans_) {
      const json reaction = Read(PostPath() + "/reactions/" + fan.uid, fan.auth);
      if (!reaction["exists"]) continue;
      holding += Holds(reaction["fields"]["selected"], kind) ? 1 : 0;
    }
    EXPECT_EQ(Read(PostPath(), artist_.auth)["fields"]["reactionCounts"][kind], holding) << when;
  };

  // Taps in transactions: each place decides from the stored selection.
  for (int round = 0; round < 4; ++round) {
    std::vector<std::function<void(HttpClient&)>> taps;
    for (int place = 0; place < 2; ++place) {
      for (const Person& fan : fans_) {
        taps.emplace_back([&, fan](HttpClient& c) {
          UntilCommitted([&] { return TryTap(c, fan.auth, PostPath(), fan.uid, kind); });
        });
      }
    }
    AllAtOnce(taps, server_->port());
    expect_count_matches("transactions, round " + std::to_string(round));
  }

  // The blind batch (merge the kind in, add one) sent from two places: the rules take one.
  const Person& fan = fans_[0];
  const json blind = {{{"set", PostPath() + "/reactions/" + fan.uid},
                       {"fields", json::object()},
                       {"merge", true},
                       {"transforms", {{{"field", "selected"}, {"arrayUnion", {kind}}}}}},
                      {{"update", PostPath()},
                       {"transforms", {{{"field", "reactionCounts." + kind}, {"increment", 1}}}}}};
  const json reaction = Read(PostPath() + "/reactions/" + fan.uid, fan.auth);
  if (reaction["exists"] && Holds(reaction["fields"]["selected"], kind)) {
    UntilCommitted([&] { return TryTap(*client_, fan.auth, PostPath(), fan.uid, kind); });
  }
  std::atomic<int> accepted{0};
  std::vector<std::function<void(HttpClient&)>> places(2, [&](HttpClient& c) {
    const HttpResponse sent = c.Post("/v1/commit", json{{"writes", blind}}.dump(), fan.auth);
    if (sent.status == 200) {
      ++accepted;
    } else {
      EXPECT_EQ(sent.status, 403) << sent.body;
    }
  });
  AllAtOnce(places, server_->port());
  EXPECT_EQ(accepted.load(), 1);
  expect_count_matches("blind batches");
}

}  // namespace
}  // namespace lyravine::testing
