// The listening parties of `seed --demo`, read with service rights straight from the seeded
// store: Nova Reyes hosts a paid party ahead and a free one that the start code made live.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "command_output.h"
#include "server_fixture.h"

namespace lyravine::testing {
namespace {

using nlohmann::json;

// Runs the binary's docs subcommand against the store in `data`, with "docs" put in front of
// `args` and `--data <dir>` after them, and parses its stdout as JSON. `args` is taken by value,
// so these inserts leave the caller's vector alone.
json Docs(const TempDir& data, std::vector<std::string> args) {
  args.insert(args.begin(), "docs");
  args.insert(args.end(), {"--data", data.path().string()});
  const CommandOutput output = RunForOutput(kServerBinary, args);
  EXPECT_EQ(output.exit_code, 0) << output.out;
  return json::parse(output.out);
}

TEST(PartiesDemoTest, NovaHostsAPaidPartyAheadAndAFreeOneLiveWithIdleMusic) {
  const TempDir data;
  const CommandOutput seeded =
      RunForOutput(kServerBinary, {"seed", "--demo", "--data", data.path().string()});
  ASSERT_EQ(seeded.exit_code, 0);
  std::map<std::string, std::string> uids;
  std::istringstream lines(seeded.out);
  // Every line of seed output is parsed as JSON; the lines that describe an account fill an
  // email-to-uid map.
  for (std::string line; std::getline(lines, line);) {
    const json entry = json::parse(line);
    if (entry.contains("account")) uids[entry["email"]] = entry["uid"];
  }
  // map::at throws if the demo artist is missing, which fails the test instead of letting it
  // compare against an empty uid.
  const std::string nova = uids.at("artist1@demo.lyravine");
  // Microseconds, the unit of the `$timestamp` values compared against below.
  const int64_t now = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();

  std::map<std::string, json> by_status;
  const json parties = Docs(data, {"query", R"({"collection": "listeningParties"})"});
  for (const json& party : parties["documents"]) by_status[party["fields"]["status"]] = party;
  // Two distinct statuses; a second party with the same status would overwrite the first in the
  // map.
  ASSERT_EQ(by_status.size(), 2U);
  const json& ahead = by_status.at("scheduled")["fields"];
  EXPECT_EQ(ahead["artistID"], nova);
  EXPECT_EQ(ahead["price"], 4.99);
  EXPECT_EQ(ahead["peopleMax"], 100);
  // The paid party is set more than two days after now (86400 * 1000000 microseconds per day).
  EXPECT_GT(ahead["partyDate"]["$timestamp"].get<int64_t>(), now + int64_t{2} * 86400 * 1000000);

  const json& live = by_status.at("live");
  const json& fields = live["fields"];
  EXPECT_EQ(fields["artistID"], nova);
  EXPECT_EQ(fields["price"], 0.0);
  EXPECT_EQ(fields["playbackState"], "idle");
  EXPECT_EQ(fields["voiceEnabled"], false);
  EXPECT_TRUE(fields["trackStartedAt"].is_null());
  ASSERT_EQ(fields["trackIds"].size(), 4U);
  for (const json& song : fields["trackIds"]) {
    const json record = Docs(data, {"get", "songs/" + song.get<std::string>()});
    ASSERT_TRUE(record["exists"]) << song;
    EXPECT_EQ(record["fields"]["artistID"], nova);
  }
  const std::string token = fields["voice"]["token"];
  EXPECT_TRUE(std::regex_match(token, std::regex("[A-Za-z0-9]{32}"))) << token;
  const std::string path = live["path"];
  // The path is "listeningParties/<id>", so the text after the first slash is the party id that
  // names its voice record.
  const json voice = Docs(data, {"get", "__partyVoice/" + path.substr(path.find('/') + 1)});
  EXPECT_EQ(voice["fields"]["token"], token);

  // Nobody holds a ticket or took part yet, the demo listener included.
  for (const auto& [email, uid] : uids) {
    // Every seeded account is checked, and both of its collections must be empty.
    for (const char* family : {"/purchasedParties", "/participatedInParties"}) {
      const json held = Docs(data, {"query", json{{"collection", "users/" + uid + family}}.dump()});
      EXPECT_EQ(held["documents"].size(), 0U) << email << family;
    }
  }
}

}  // namespace
}  // namespace lyravine::testing
