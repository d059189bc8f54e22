// Completing a checkout: from posting the good test card on the checkout page to the new
// `fan_of` record reaching a live listener, against one plain commit of the same documents
// (session, ledger entry, subscription, both support records, the payer's record, the
// notification) on a service with open rules, delivered to a listener the same way.
#include <chrono>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_account.h"
#include "cli/operator_accounts.h"
#include "docs/set_write.h"
#include "http_client.h"
#include "listener_fleet.h"
#include "process_stats.h"
#include "report.h"
#include "server_process.h"
#include "setup_check.h"
#include "temp_dir.h"

namespace lyravine::bench {
namespace {

constexpr int kCheckoutRuns = 20;
// The client in a browser, so the paid page answers with a plain redirect.
constexpr const char* kAppOrigin = "http://localhost:5173";

using nlohmann::json;

struct CheckoutCast {
  BenchAccount artist;
  std::vector<BenchAccount> fans;  // one new supporter per run
};

// The artist and the fans with their user records, written before the service starts.
CheckoutCast PrepareCheckout(const std::filesystem::path& data_dir) {
  cli::ServeSettings settings;
  settings.data_dir = data_dir;
  auto opened = cli::OperatorAccounts::Open(settings);
  Check(opened.status());
  cli::OperatorAccounts& store = **opened;
  std::vector<docs::Write> writes;
  auto account = [&](const std::string& email, Map record) {
    BenchAccount created = SignUpInStore(store.accounts(), email);
    record.emplace("uid", created.uid);
    auto write = docs::SetWrite("users/" + created.uid, std::move(record));
    Check(write.status());
    writes.push_back(std::move(write).value());
    return created;
  };
  CheckoutCast cast{
      .artist = account("artist@bench.example", Map{{"name", "Bench Artist"}, {"isArtist", true}})};
  cast.fans.reserve(kCheckoutRuns);
  for (int i = 0; i < kCheckoutRuns; ++i) {
    cast.fans.push_back(account("fan" + std::to_string(i) + "@bench.example", Map{}));
  }
  Check(store.database().Commit(std::move(writes)).status());
  return cast;
}

std::map<std::string, std::string> Headers(const BenchAccount& account) {
  std::map<std::string, std::string> headers = account.Authorization();
  headers.emplace("Origin", kAppOrigin);
  return headers;
}

// The request target of a page address of the service.
std::string TargetOf(const std::string& url) { return url.substr(url.find("/pay/")); }

std::string FormToken(const std::string& html) {
  std::smatch match;
  if (!std::regex_search(html, match, std::regex("name=\"token\" value=\"([^\"]*)\""))) {
    throw std::runtime_error("the checkout page has no form token");
  }
  return match[1].str();
}

int64_t CommitVersion(const testing::HttpResponse& answer) {
  if (answer.status != 200) throw std::runtime_error("commit failed: " + answer.body);
  return answer.Json()["version"].get<int64_t>();
}

// Posting the good card on a fresh checkout page of `fan`, until the listener has the record.
double CheckoutMillis(uint16_t port, const CheckoutCast& cast, const BenchAccount& fan) {
  testing::HttpClient client(port);
  const auto created =
      client.Post("/functions/europe-west3/createCheckoutSessionV2",
                  json{{"data", {{"artistUid", cast.artist.uid}}}}.dump(), Headers(fan));
  if (created.status != 200) throw std::runtime_error("checkout refused: " + created.body);
  const std::string target = TargetOf(created.Json()["result"]["url"]);
  const std::string token = FormToken(client.Get(target).body);
  ListenerFleet listener(port, 1, "users/" + fan.uid + "/fan_of/" + cast.artist.uid);
  // Every later commit has a higher version, the checkout's among them.
  const int64_t before = CommitVersion(client.Post(
      "/v1/commit",
      json{{"writes", {{{"update", "users/" + fan.uid}, {"fields", {{"tag0", 0}}}}}}}.dump(),
      fan.Authorization()));
  listener.Expect(before + 1);
  const std::string body = "token=" + token +
                           "&action=pay&number=4242+4242+4242+4242&expiry=12%2F39&cvc=123"
                           "&name=Bench+Fan";
  const auto start = std::chrono::system_clock::now();
  const auto paid = client.Post(target, body,
                                {{"Content-Type", "application/x-www-form-urlencoded"},
                                 {"Origin", "http://127.0.0.1:" + std::to_string(port)}});
  if (paid.status != 303) throw std::runtime_error("the card was not taken: " + paid.body);
  const int64_t delivered = listener.Wait();
  const int64_t started =
      std::chrono::duration_cast<std::chrono::microseconds>(start.time_since_epoch()).count();
  return static_cast<double>(delivered - started) / 1000.0;
}

// The same documents in one commit on a service whose rules are open.
double PlainCommitMillis(uint16_t port, int run) {
  testing::HttpClient client(port);
  const std::string n = std::to_string(run);
  const std::string fan = "fan" + n;
  const std::string artist = "artist";
  ListenerFleet listener(port, 1, "users/" + fan + "/fan_of/" + artist);
  const int64_t before = CommitVersion(client.Post(
      "/v1/commit", json{{"writes", {{{"set", "marks/" + n}, {"fields", {{"n", run}}}}}}}.dump()));
  listener.Expect(before + 1);
  const json support = {{"tier", "fan"}};
  const json writes = {
      {{"set", "sessions/" + n}, {"fields", {{"status", "paid"}, {"fanUid", fan}}}},
      {{"set", "ledger/" + n},
       {"fields", {{"amountCents", 100}, {"artistShareTenthCents", 635}, {"fanUid", fan}}}},
      {{"set", "subscriptions/" + n}, {"fields", {{"tier", "fan"}, {"status", "active"}}}},
      {{"set", "users/" + artist + "/fans/" + fan}, {"fields", support}},
      {{"set", "users/" + fan + "/fan_of/" + artist}, {"fields", support}},
      {{"set", "users/" + fan}, {"fields", {{"stripeCustomerId", "cus_" + n}}}, {"merge", true}},
      {{"set", "users/" + artist + "/notifications/3"}, {"fields", json::object()}},
      {{"set", "users/" + artist + "/notifications/3/3/" + n},
       {"fields", {{"id", n}, {"senderUID", fan}, {"tag", 3}, {"hasSeen", false}}}}};
  const auto start = std::chrono::system_clock::now();
  CommitVersion(client.Post("/v1/commit", json{{"writes", writes}}.dump()));
  const int64_t delivered = listener.Wait();
  const int64_t started =
      std::chrono::duration_cast<std::chrono::microseconds>(start.time_since_epoch()).count();
  return static_cast<double>(delivered - started) / 1000.0;
}

}  // namespace

void RunCheckoutBenchmark() {
  testing::TempDir dir;
  const CheckoutCast cast = PrepareCheckout(dir.path() / "payments");
  testing::ServerProcess payments(ServerBinary(), dir.path() / "payments", {});
  testing::ServerProcess plain(ServerBinary(), dir.path() / "plain", {"--open-rules"});
  std::vector<double> checkouts;
  std::vector<double> commits;
  for (int run = 0; run < kCheckoutRuns; ++run) {
    commits.push_back(PlainCommitMillis(plain.port(), run));
    checkouts.push_back(
        CheckoutMillis(payments.port(), cast, cast.fans[static_cast<std::size_t>(run)]));
  }
  const double base = Percentile(commits, 50);
  const double p50 = Percentile(checkouts, 50);
  Report("checkout completion, card posted to fan_of at a listener, p50", p50, "ms",
         "one commit of the same documents to a listener p50", base, "ms", p50 / base,
         "ratio <= 3");
}

}  // namespace lyravine::bench
