/*
 * Runs the server binary's seed command on a fresh data directory and reads its output as one JSON
 * object per line. It then starts the server on that directory, signs each demo account in, and
 * checks its user record, its self fan_of record and the affiliate codes. The second test has an
 * account created first and then expects seed to refuse. Exit code 0 is success, 1 a refusal, and
 * 2 a usage error.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "command_output.h"
#include "server_fixture.h"

namespace lyravine::testing {
namespace {

using nlohmann::json;

std::vector<json> JsonLines(const std::string& text) {
  std::vector<json> lines;
  std::istringstream in(text);
  // json::parse throws on any line that isn't one complete JSON value, so a stray non-JSON output
  // line fails the test.
  for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
  return lines;
}

TEST(SeedTest, DemoAccountsSignInAndCarryRegistrationRecords) {
  TempDir data;
  const std::string dir = data.path().string();
  const CommandOutput seeded = RunForOutput(kServerBinary, {"seed", "--demo", "--data", dir});
  ASSERT_EQ(seeded.exit_code, 0);
  std::vector<json> accounts;
  std::map<std::string, std::string> codes;
  for (const json& line : JsonLines(seeded.out)) {
    if (line.contains("account")) accounts.push_back(line);
    // A line may describe an affiliate code. Each code is mapped to the registration result the
    // line reports: "accepted" or the refusal message.
    if (line.contains("affiliateCode")) codes[line["affiliateCode"]] = line["registration"];
  }
  // Exactly seven account lines are expected, and the listener account comes first.
  ASSERT_EQ(accounts.size(), 7u);
  EXPECT_EQ(accounts[0]["email"], "listener@demo.lyravine");
  EXPECT_EQ(codes, (std::map<std::string, std::string>{{"DEMO-VALID", "accepted"},
                                                       {"DEMO-DISABLED", "Affiliate code disabled"},
                                                       {"DEMO-USED-UP", "Code fully used"}}));

  ServerProcess server(kServerBinary, data.path());
  HttpClient client(server.port());
  int artists = 0;
  for (const json& account : accounts) {
    SCOPED_TRACE(account.dump());
    // Every seeded password is at least eight characters long.
    EXPECT_GE(account["password"].get<std::string>().size(), 8u);
    HttpResponse session =
        client.Post("/auth/v1/signIn",
                    json{{"email", account["email"]}, {"password", account["password"]}}.dump());
    ASSERT_EQ(session.status, 200) << session.body;
    const std::string uid = account["uid"];
    EXPECT_EQ(session.Json()["user"]["uid"], uid);
    const std::map<std::string, std::string> bearer = {
        {"Authorization", "Bearer " + session.Json()["idToken"].get<std::string>()}};

    const json user = client.Get("/v1/documents/users/" + uid, bearer).Json();
    ASSERT_TRUE(user["exists"]) << user.dump();
    const json& fields = user["fields"];
    const bool artist = account["account"] == "artist";
    artists += artist ? 1 : 0;
    EXPECT_EQ(fields["uid"], uid);
    EXPECT_EQ(fields["email"], account["email"]);
    EXPECT_EQ(fields["isArtist"], artist);
    EXPECT_EQ(fields["pushEnabled"], true);
    // Nova Reyes takes booking requests in the demo.
    EXPECT_EQ(fields["allowsBookingRequests"], account["email"] == "artist1@demo.lyravine");
    EXPECT_TRUE(fields["affiliateCode"].is_null());
    EXPECT_TRUE(fields["createdAt"].contains("$timestamp"));
    // artistName and genre are empty exactly when the account isn't an artist.
    EXPECT_EQ(fields["artistName"].get<std::string>().empty(), !artist);
    EXPECT_EQ(fields["genre"].get<std::string>().empty(), !artist);
    for (const char* key : {"name", "username", "artistName"}) {
      std::string lower = fields[key];
      // Lowering goes through unsigned char so bytes above 127 aren't passed to tolower as
      // negative values. Each "_lower" field must equal this byte-wise lowercase copy.
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      EXPECT_EQ(fields[std::string(key) + "_lower"], lower) << key;
    }
    const json self = client.Get("/v1/documents/users/" + uid + "/fan_of/" + uid, bearer).Json();
    // Only artists get a fan_of record for themselves. It carries a timestamp but no tier.
    EXPECT_EQ(self["exists"], artist);
    if (artist) {
      EXPECT_EQ(self["fields"]["artistID"], uid);
      EXPECT_TRUE(self["fields"]["became_fan_at"].contains("$timestamp"));
      EXPECT_FALSE(self["fields"].contains("tier"));
    }
  }
  EXPECT_EQ(artists, 2);
  const json valid = client.Get("/v1/documents/affiliateCodes/DEMO-VALID").Json();
  // DEMO-VALID has exactly two fields, with 5 uses left. DEMO-USED-UP has 0 uses left.
  EXPECT_EQ(valid["fields"], json({{"canBeUsed", true}, {"openAmountOfUses", 5}}));
  const json used_up = client.Get("/v1/documents/affiliateCodes/DEMO-USED-UP").Json();
  EXPECT_EQ(used_up["fields"]["openAmountOfUses"], 0);
  // The server must exit with 0 before seed runs again on the same directory.
  ASSERT_EQ(server.Terminate(), 0);

  // A second seed finds accounts and leaves everything as it was.
  EXPECT_EQ(RunForOutput(kServerBinary, {"seed", "--demo", "--data", dir}).exit_code, 1);
  EXPECT_EQ(JsonLines(RunForOutput(kServerBinary, {"users", "list", "--data", dir}).out).size(),
            7u);
}

// A single signed-up account is enough for seed to refuse the store.
TEST(SeedTest, RefusesAStoreWithAnAccountAndBadUsage) {
  TempDir data;
  const std::string dir = data.path().string();
  ServerProcess server(kServerBinary, data.path());
  HttpClient client(server.port());
  ASSERT_EQ(
      client.Post("/auth/v1/signUp", json{{"email", "ann@x.io"}, {"password", "secret1"}}.dump())
          .status,
      200);
  ASSERT_EQ(server.Terminate(), 0);
  const CommandOutput refused = RunForOutput(kServerBinary, {"seed", "--demo", "--data", dir});
  EXPECT_EQ(refused.exit_code, 1);
  // The refusal prints nothing, and no demo user is written.
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(RunForOutput(kServerBinary, {"users", "list", "--data", dir}).out.find("demo.lyravine"),
            std::string::npos);
  // Leaving out --demo, or passing an unknown flag, is a usage error with exit code 2.
  EXPECT_EQ(RunToExit(kServerBinary, {"seed", "--data", dir}), 2);
  EXPECT_EQ(RunToExit(kServerBinary, {"seed", "--demo", "--bogus", "--data", dir}), 2);
}

}  // namespace
}  // namespace lyravine::testing
