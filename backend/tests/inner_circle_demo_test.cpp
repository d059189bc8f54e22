// Nova Reyes's Inner Circle of `seed --demo`, against the real server with its rules: every
// counter matches its records, her premium fans enter and open the diary's media, and a listener
// who is not a premium fan of hers is kept out.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "command_output.h"
#include "inner_circle_fixture.h"

namespace lyravine::testing {
namespace {

using nlohmann::json;

// The request target of an address on any host ("/files/v1/o/...").
std::string RequestTarget(const std::string& address) {
  return address.substr(address.find('/', address.find("//") + 2));
}

class InnerCircleDemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Seeding runs on the data directory before any server starts, so the server started below
    // serves the seeded records.
    const CommandOutput seeded =
        RunForOutput(kServerBinary, {"seed", "--demo", "--data", data_.path().string()});
    ASSERT_EQ(seeded.exit_code, 0) << seeded.out;
    std::istringstream lines(seeded.out);
    for (std::string line; std::getline(lines, line);) {
      // Every stdout line of the seed command must be one JSON object; a line that is not makes
      // json::parse throw and fails SetUp. Only lines carrying an "account" key are kept, indexed
      // by their email.
      const json entry = json::parse(line);
      if (entry.contains("account")) accounts_[entry["email"]] = entry;
    }
    // at() throws if the seed printed no account for this email; the uid becomes the root of every
    // Hub path.
    nova_ = accounts_.at("artist1@demo.lyravine")["uid"];
    server_ = std::make_unique<ServerProcess>(kServerBinary, data_.path());
    client_ = std::make_unique<HttpClient>(server_->port());
  }

  // Signs in with the password the seed printed for this email. A failed sign-in is only an
  // EXPECT, but reading the missing idToken then throws and ends the test.
  Headers SignIn(const std::string& email) {
    const json& account = accounts_.at(email);
    const HttpResponse session =
        client_->Post("/auth/v1/signIn",
                      json{{"email", account["email"]}, {"password", account["password"]}}.dump());
    EXPECT_EQ(session.status, 200) << session.body;
    return Bearer(session.Json()["idToken"].get<std::string>());
  }
  json List(const std::string& collection, const Headers& auth) {
    const HttpResponse answer = client_->Get("/v1/documents/" + collection, auth);
    EXPECT_EQ(answer.status, 200) << collection << ": " << answer.body;
    return answer.Json()["documents"];
  }
  // For example, Hub("premiumDrops") gives "users/<Nova's uid>/premiumDrops".
  std::string Hub(const std::string& rest) const { return "users/" + nova_ + "/" + rest; }

  TempDir data_;
  // Each value is the whole seed line for that account, including its email, password and uid.
  std::map<std::string, json> accounts_;
  std::string nova_;
  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<HttpClient> client_;
};

TEST_F(InnerCircleDemoTest, NovasHubIsFullAndEveryCounterMatchesItsRecords) {
  const Headers nova = SignIn("artist1@demo.lyravine");
  // Taken once, before the summary is read at the end, so the early-access window must span this
  // moment.
  const int64_t now = NowMicros();

  const HttpResponse hub_config = client_->Get("/v1/documents/" + Hub("premiumHub/config"), nova);
  ASSERT_EQ(hub_config.status, 200) << hub_config.body;
  const json config = hub_config.Json()["fields"];
  EXPECT_EQ(config["backgroundColor"], "midnight");
  EXPECT_FALSE(config["headerImageURL"].get<std::string>().empty());

  const json drops = List(Hub("premiumDrops"), nova);
  // An ASSERT rather than an EXPECT, so the loop below checks exactly the three seeded drops.
  ASSERT_EQ(drops.size(), 3U);
  for (const json& drop : drops) {
    const json& fields = drop["fields"];
    EXPECT_GE(fields["imageURLs"].size(), 1U);
    EXPECT_LE(fields["imageURLs"].size(), 4U);
    EXPECT_TRUE(fields["orderLink"].get<std::string>().starts_with("https://"));
  }
  EXPECT_EQ(List(Hub("premiumSongs"), nova).size(), 2U);

  int open_votes = 0;
  // Both fans are signed in once and reused for every ballot and reaction read below; each uid is
  // looked up again from "<name>@demo.lyravine".
  const std::map<std::string, Headers> fans = {{"jonas", SignIn("jonas@demo.lyravine")},
                                               {"aylin", SignIn("aylin@demo.lyravine")}};
  for (const json& vote : List(Hub("premiumVotes"), nova)) {
    const json& fields = vote["fields"];
    // Counts a vote as open only when isActive is exactly true.
    open_votes += fields["isActive"] == true ? 1 : 0;
    std::map<std::string, int> held;
    int ballots = 0;
    for (const auto& [name, auth] : fans) {
      const std::string uid = accounts_.at(name + "@demo.lyravine")["uid"];
      const HttpResponse ballot =
          client_->Get("/v1/documents/" + vote["path"].get<std::string>() + "/votes/" + uid, auth);
      ASSERT_EQ(ballot.status, 200) << ballot.body;
      // A fan who cast no ballot on this vote adds nothing.
      if (!ballot.Json()["exists"]) continue;
      ++ballots;
      // The index is turned into a string, such as 2 into "2", so it matches the keys of the
      // vote's counts object.
      ++held[std::to_string(ballot.Json()["fields"]["selectedIndex"].get<int>())];
    }
    EXPECT_GT(ballots, 0);
    // Only these two fans' ballots are read, so every vote's total must come from jonas and aylin
    // alone.
    EXPECT_EQ(fields["totalVotes"], ballots);
    // held[answer] inserts 0 for an answer nobody chose, so a stored count of 0 still matches.
    for (const auto& [answer, count] : fields["counts"].items()) {
      EXPECT_EQ(count, held[answer]) << fields["question"] << " answer " << answer;
    }
  }
  EXPECT_EQ(open_votes, 1);

  std::map<std::string, int> kinds;
  for (const json& post : List(Hub("studioDiaries"), nova)) {
    const json& fields = post["fields"];
    // Tallies posts by type; the tally is checked after the loop.
    ++kinds[fields["type"]];
    std::map<std::string, int> holding;
    for (const auto& [name, auth] : fans) {
      const std::string uid = accounts_.at(name + "@demo.lyravine")["uid"];
      const HttpResponse reaction = client_->Get(
          "/v1/documents/" + post["path"].get<std::string>() + "/reactions/" + uid, auth);
      ASSERT_EQ(reaction.status, 200) << reaction.body;
      const json record = reaction.Json();
      if (!record["exists"]) continue;
      // Each kind in a fan's selected array adds one holder of that kind.
      for (const json& kind : record["fields"]["selected"]) ++holding[kind];
    }
    for (const auto& [kind, count] : fields["reactionCounts"].items()) {
      EXPECT_EQ(count, holding[kind]) << fields["type"] << " " << kind;
    }
    if (fields["type"] == "video") {
      EXPECT_FALSE(fields["thumbURL"].is_null());
      // A premium fan opens the video through a grant; the main listener may not.
      const json asked = {{"url", fields["mediaURL"]}};
      const HttpResponse grant =
          client_->Post("/files/v1/grantUrl", asked.dump(), fans.at("jonas"));
      ASSERT_EQ(grant.status, 200) << grant.body;
      // The granted URL is fetched without any auth header, so the grant alone opens the video.
      const HttpResponse video = client_->Get(RequestTarget(grant.Json()["url"]));
      EXPECT_EQ(video.status, 200);
      // Bytes 4 to 7 of an MP4-family file hold the "ftyp" box type, which follows the 4-byte box
      // size.
      EXPECT_EQ(video.body.substr(4, 4), "ftyp");
      EXPECT_EQ(client_->Post("/files/v1/grantUrl", asked.dump(), SignIn("listener@demo.lyravine"))
                    .status,
                403);
    }
  }
  // Exactly one diary post of each of the four types.
  EXPECT_EQ(kinds,
            (std::map<std::string, int>{{"image", 1}, {"text", 1}, {"video", 1}, {"voice", 1}}));

  // The early-access song's window spans the present, and the summary says so to anyone.
  const HttpResponse summary = client_->Get("/v1/documents/innerCircleSummaries/" + nova_);
  // Read with no auth headers at all.
  ASSERT_EQ(summary.status, 200) << summary.body;
  const json shown = summary.Json()["fields"];
  EXPECT_EQ(shown["hasDrops"], true);
  EXPECT_EQ(shown["hasDiary"], true);
  EXPECT_EQ(shown["hasExclusiveSongs"], true);
  // Timestamps are in microseconds, the same unit NowMicros returns.
  EXPECT_LT(shown["earlyAccessOpensAt"]["$timestamp"].get<int64_t>(), now);
  EXPECT_GT(shown["earlyAccessClosesAt"]["$timestamp"].get<int64_t>(), now);

  // The main listener is no premium fan of Nova's.
  EXPECT_EQ(
      client_->Get("/v1/documents/" + Hub("premiumHub/config"), SignIn("listener@demo.lyravine"))
          .status,
      403);
}

}  // namespace
}  // namespace lyravine::testing
