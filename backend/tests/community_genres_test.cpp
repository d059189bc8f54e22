// The service keeps each user's `genres` as the union of their community profiles' genres.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "server_fixture.h"

namespace lyravine::testing {
namespace {

using nlohmann::json;

json Profile(const std::string& uid, const std::string& category, const json& genres) {
  return {
      {"set", "communities/" + category + "/users/" + uid},
      {"fields", {{"uid", uid}, {"communityRole", category}, {"name", uid}, {"genres", genres}}}};
}

class CommunityGenresTest : public ServerTest {
 protected:
  // The user record's fields once `ready` holds for them, after a bounded wait; the last fields
  // read otherwise.
  json AwaitUser(const std::string& uid, const std::function<bool(const json&)>& ready) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    json fields;
    while (std::chrono::steady_clock::now() < deadline) {
      fields = GetDocument("users/" + uid)["fields"];
      if (ready(fields)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return fields;
  }
  json AwaitGenres(const std::string& uid, const json& genres) {
    return AwaitUser(uid,
                     [&](const json& fields) { return fields.value("genres", json()) == genres; });
  }
};

TEST_F(CommunityGenresTest, GenresFollowEveryProfileWriteAndDelete) {
  CommitOk(json::array({{{"set", "users/ava"}, {"fields", {{"name", "Ava"}}}}}));
  struct Step {
    const char* name;
    json writes;
    json expected;
  };
  const std::vector<Step> steps = {
      {"trimmed, blanks and empties dropped",
       json::array({Profile("ava", "writers", {" Soul ", "", "  ", "pop\t"})}),
       {"Soul", "pop"}},
      {"a second category: its duplicates once, categories in their order",
       json::array({Profile("ava", "singers", {"Pop", "Jazz", "SOUL"})}),
       {"Pop", "Jazz", "SOUL"}},
      {"a profile rewritten",
       json::array({Profile("ava", "singers", {"House"})}),
       {"House", "Soul", "pop"}},
      {"one profile deleted",
       json::array({{{"delete", "communities/singers/users/ava"}}}),
       {"Soul", "pop"}},
      {"an empty genres field", json::array({Profile("ava", "writers", {""})}), json::array()},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    CommitOk(step.writes);
    EXPECT_EQ(AwaitGenres("ava", step.expected)["genres"], step.expected);
  }
  EXPECT_EQ(GetDocument("users/ava")["fields"]["name"], "Ava");
}

TEST_F(CommunityGenresTest, AProfileWithoutAUserRecordMakesNone) {
  CommitOk(json::array({Profile("ghost", "producers", {"House"})}));
  // Triggers run in commit order: once a later profile's genres are in, the first has run.
  CommitOk(json::array({{{"set", "users/bob"}, {"fields", {{"name", "Bob"}}}}}));
  CommitOk(json::array({Profile("bob", "producers", {"Dub"})}));
  ASSERT_EQ(AwaitGenres("bob", {"Dub"})["genres"], json({"Dub"}));
  EXPECT_EQ(GetDocument("users/ghost")["exists"], false);
}

TEST_F(CommunityGenresTest, UserRecordChangesMadeMeanwhileAreKept) {
  CommitOk(json::array({{{"set", "users/ava"}, {"fields", {{"name", "Ava"}, {"follows", 0}}}}}));
  constexpr int kRounds = 40;
  // One client changes the record (as follows and profile edits do) while another rewrites the
  // profiles, so the trigger's reads keep meeting newer versions of the record.
  std::thread follower([port = server_->port()] {
    HttpClient client(port);
    for (int i = 0; i < kRounds; ++i) {
      const json update = {{"update", "users/ava"},
                           {"fields", {{"bio", "round " + std::to_string(i)}}},
                           {"transforms", {{{"field", "follows"}, {"increment", 1}}}}};
      const HttpResponse answer =
          client.Post("/v1/commit", json{{"writes", json::array({update})}}.dump());
      EXPECT_EQ(answer.status, 200) << answer.body;
    }
  });
  for (int i = 0; i < kRounds; ++i) {
    CommitOk(json::array(
        {Profile("ava", i % 2 == 0 ? "singers" : "writers", {"G" + std::to_string(i)})}));
  }
  follower.join();
  const json expected = {"G38", "G39"};
  const json fields = AwaitGenres("ava", expected);
  EXPECT_EQ(fields["genres"], expected);
  EXPECT_EQ(fields["follows"], kRounds);
  EXPECT_EQ(fields["bio"], "round " + std::to_string(kRounds - 1));
  EXPECT_EQ(fields["name"], "Ava");
}

}  // namespace
}  // namespace lyravine::testing
