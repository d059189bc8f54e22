/*
 * Checks the server binary's command line: help and version exit 0, each malformed invocation
 * exits 2, and stopping a running server yields exit status 0.
 */
#include <gtest/gtest.h>

#include "server_fixture.h"

namespace lyravine::testing {
namespace {

TEST(CliTest, HelpAndVersionExitZero) {
  EXPECT_EQ(RunToExit(kServerBinary, {"--help"}), 0);
  EXPECT_EQ(RunToExit(kServerBinary, {"serve", "--help"}), 0);
  EXPECT_EQ(RunToExit(kServerBinary, {"--version"}), 0);
}

TEST(CliTest, UsageErrorsExitTwo) {
  // Rejected: no command, an unknown command, an unknown flag, --listen without a value, without a
  // port or with a port beyond 65535, and an empty --data.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"launch"},
      {"serve", "--bogus"},
      {"serve", "--listen"},
      {"serve", "--listen", "127.0.0.1"},
      {"serve", "--listen", "127.0.0.1:99999"},
      {"serve", "--data="},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    EXPECT_EQ(RunToExit(kServerBinary, args), 2);
  }
}

TEST(CliTest, SigtermStopsTheServerCleanly) {
  TempDir data;
  ServerProcess server(kServerBinary, data.path());
  HttpClient client(server.port());
  // The health check shows the server was serving before it is stopped. The server log is printed
  // if Terminate does not return 0.
  EXPECT_EQ(client.Get("/healthz").status, 200);
  EXPECT_EQ(server.Terminate(), 0) << server.Log();
}

}  // namespace
}  // namespace lyravine::testing
