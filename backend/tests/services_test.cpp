/*
 * Checks small HTTP services of the server and its command line. The services are an IP echo that
 * honours forwarded headers only from a trusted proxy, and an SVG avatar built from query
 * parameters. The `docs` command is run through a shell. ServicesTest uses the shared fixture's
 * server, while the proxy and docs tests start their own against a fresh TempDir.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>

#include "server_fixture.h"

namespace lyravine::testing {
namespace {

class ServicesTest : public ServerTest {};

// The test client connects from loopback. Without a trusted proxy, X-Forwarded-For is ignored and
// the peer address is echoed.
TEST_F(ServicesTest, IpEchoIgnoresForwardedForFromUntrustedPeers) {
  HttpResponse json = client_->Get("/ip?format=json", {{"X-Forwarded-For", "198.51.100.7"}});
  EXPECT_EQ(json.status, 200);
  EXPECT_EQ(json.Json()["ip"], "127.0.0.1");
  HttpResponse text = client_->Get("/ip");
  EXPECT_EQ(text.body, "127.0.0.1");
  // Without format=json, the address is the plain body, served as text/plain.
  EXPECT_EQ(text.Header("content-type").rfind("text/plain", 0), 0u);
}

TEST(ServicesProxyTest, IpEchoBelievesTrustedProxy) {
  TempDir data;
  ServerProcess server(kServerBinary, data.path(), {"--trusted-proxy", "127.0.0.1"});
  HttpClient client(server.port());
  HttpResponse response =
      client.Get("/ip?format=json", {{"X-Forwarded-For", "6.6.6.6, 198.51.100.7"}});
  // With loopback trusted, the rightmost entry of X-Forwarded-For is echoed, not the leftmost. A
  // request without the header still echoes the peer.
  EXPECT_EQ(response.Json()["ip"], "198.51.100.7");
  EXPECT_EQ(client.Get("/ip?format=json").Json()["ip"], "127.0.0.1");
}

// The cases cover several inputs. Initials come from the first letter of each word, upper-cased,
// and one word gives one initial. An invalid background or size falls back to #dddddd and 128, and
// a bad percent escape leaves the initials empty. Injected markup must come out escaped: a name
// beginning with "<" shows "&lt;", and a colour holding a quote falls back to #222222.
TEST_F(ServicesTest, AvatarTable) {
  struct Case {
    std::string query;
    std::vector<std::string> contains;
  };
  const std::vector<Case> cases = {
      {"name=Ada+Lovelace&background=111111&color=fff&rounded=true&size=64",
       {"<circle", "fill=\"#111111\"", "fill=\"#fff\"", "width=\"64\"", ">AL</text>"}},
      {"name=%C3%A9lodie%20%C3%B8rsted", {">ÉØ</text>", "<rect", "width=\"128\""}},
      {"name=%D1%8E%D0%BB%D0%B8%D1%8F", {">Ю</text>"}},
      {"name=x&background=zzz&color=12&size=9000", {"fill=\"#dddddd\"", "width=\"128\""}},
      {"name=%3Cscript%3Ealert(1)%3C/script%3E&color=%22/%3E%3Cscript%3E",
       {">&lt;</text>", "fill=\"#222222\""}},
      {"name=%ZZ&size=abc", {"width=\"128\"", "></text>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    HttpResponse response = client_->Get("/avatar/?" + c.query);
    ASSERT_EQ(response.status, 200);
    EXPECT_EQ(response.Header("content-type").rfind("image/svg+xml", 0), 0u);
    EXPECT_EQ(response.body.find("<script"), std::string::npos) << response.body;
    for (const std::string& part : c.contains) {
      EXPECT_NE(response.body.find(part), std::string::npos) << part << " in " << response.body;
    }
  }
}

// Runs the server binary with `args` (bounded by `timeout`), capturing stdout and the exit code.
std::pair<int, std::string> RunDocs(const std::vector<std::string>& args) {
  // Each argument is wrapped in single quotes, with every ' replaced by '\''. For example, It's
  // becomes 'It'\''s', so the shell passes it unchanged.
  std::string command = "timeout 30 '" + std::string(kServerBinary) + "' docs";
  for (const std::string& arg : args) {
    std::string quoted;
    for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    command += " '" + quoted + "'";
  }
  // Stderr is dropped, so only stdout is captured.
  command += " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {-1, ""};
  std::string out;
  std::array<char, 4096> buffer;
  // fread returns 0 at end of output, which ends the loop.
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
    out.append(buffer.data(), n);
  const int status = pclose(pipe);
  // The code is -1 if the process didn't exit normally.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(DocsCommandTest, SetGetQueryDeleteRoundTrip) {
  TempDir data;
  const std::string dir = data.path().string();
  auto [set_code, set_out] =
      RunDocs({"set", "songs/s1", R"({"title": "It's", "at": {"$timestamp": 7}})", "--data", dir});
  ASSERT_EQ(set_code, 0);
  // The first write of a new document reports version 1.
  EXPECT_EQ(nlohmann::json::parse(set_out)["version"], 1);

  auto [get_code, get_out] = RunDocs({"get", "songs/s1", "--data", dir});
  ASSERT_EQ(get_code, 0);
  const nlohmann::json document = nlohmann::json::parse(get_out);
  EXPECT_EQ(document["fields"]["title"], "It's");
  EXPECT_EQ(document["fields"]["at"], (nlohmann::json{{"$timestamp", 7}}));

  auto [query_code, query_out] = RunDocs(
      {"query",
       R"({"collection": "songs", "where": [{"field": "title", "op": "==", "value": "It's"}]})",
       "--data", dir});
  EXPECT_EQ(query_code, 0);
  // The output is parsed only on success, so a failed query reports its exit code instead of
  // throwing.
  if (query_code == 0) {
    EXPECT_EQ(Paths(nlohmann::json::parse(query_out)["documents"]),
              std::vector<std::string>{"songs/s1"});
  }

  EXPECT_EQ(RunDocs({"delete", "songs/s1", "--data", dir}).first, 0);
  // Getting a deleted document still exits 0 and reports "exists": false.
  EXPECT_EQ(nlohmann::json::parse(RunDocs({"get", "songs/s1", "--data", dir}).second)["exists"],
            false);
}

TEST(DocsCommandTest, FailuresAndUsageErrors) {
  TempDir data;
  const std::string dir = data.path().string();
  // Failures of the operation exit 1: unparsable JSON, a collection path given to get, and a query
  // on a nested collection path.
  EXPECT_EQ(RunDocs({"set", "songs/s1", "{not json", "--data", dir}).first, 1);
  EXPECT_EQ(RunDocs({"get", "songs", "--data", dir}).first, 1);
  EXPECT_EQ(RunDocs({"query", R"({"collection": "a/b"})", "--data", dir}).first, 1);
  // Usage errors exit 2: a missing subcommand or argument, an unknown subcommand, or --data with
  // no value.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {"get"}, {"set", "songs/s1"}, {"fetch", "songs/s1"}, {"get", "a/b", "--data"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    EXPECT_EQ(RunDocs(args).first, 2);
  }
}

}  // namespace
}  // namespace lyravine::testing
