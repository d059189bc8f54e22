// What the access rules add to a query a signed-in client runs: 1,000 songs through
// rules::ClientDocuments against the same query straight through docs::Database, in process.
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "auth/caller.h"
#include "docs/database.h"
#include "report.h"
#include "rules/access_rules.h"
#include "rules/client_documents.h"
#include "rules/lyravine_rules.h"
#include "song_corpus.h"
#include "temp_dir.h"

namespace lyravine::bench {
namespace {

constexpr int64_t kSongs = 1000;
constexpr int kRounds = 40;
constexpr const char* kName = "query of 1000 songs, signed in, through the rules, p50";

using Millis = std::chrono::duration<double, std::milli>;

template <typename Run>
double TimedMillis(Run run) {
  const auto start = std::chrono::steady_clock::now();
  auto result = run();
  const double elapsed = Millis(std::chrono::steady_clock::now() - start).count();
  if (!result.ok()) throw std::runtime_error(result.status().ToString());
  if (static_cast<int64_t>(result->size()) != kSongs) throw std::runtime_error("songs missing");
  return elapsed;
}

auth::Caller Listener() {
  auth::Caller caller;
  caller.uid = "benchListener000000000000000";
  caller.email = "listener@bench.example";
  caller.email_verified = true;
  return caller;
}

// Alternates the two ways of running `songs` so that both see the same machine load.
void CompareQueries(docs::Database& database, rules::ClientDocuments& client,
                    const auth::Caller& caller, const query::Query& songs) {
  std::vector<double> direct, ruled;
  for (int round = 0; round < kRounds; ++round) {
    direct.push_back(TimedMillis([&] { return database.RunQuery(songs); }));
    ruled.push_back(TimedMillis([&] { return client.RunQuery(caller, songs); }));
  }
  const double base = Percentile(direct, 50);
  const double p50 = Percentile(ruled, 50);
  Report(kName, p50, "ms", "docs::Database::RunQuery p50", base, "ms", p50 / base,
         "rules add < 20 % (ratio < 1.20)");
}

}  // namespace

void RunRulesOverheadBenchmark() {
  testing::TempDir dir;
  LoadSongs(dir.path(), kSongs);
  auto database = docs::Database::Open({.data_dir = dir.path()});
  if (!database.ok()) throw std::runtime_error(database.status().ToString());
  auto table = rules::LyravineRules();
  if (!table.ok()) throw std::runtime_error(table.status().ToString());
  const rules::AccessRules access(std::move(table).value());
  rules::ClientDocuments client(**database, access);
  const auth::Caller caller = Listener();
  query::Query songs;
  songs.collection = ResourcePath::ParseCollection("songs").value();

  // Until the songs rule lets everyone read, the query is refused; say so instead of failing
  // the benchmarks that follow.
  const auto first = client.RunQuery(caller, songs);
  if (!first.ok() && first.status().code() == Code::kPermissionDenied) {
    std::printf("%-58s skipped: the rules refuse it (%s)\n", kName,
                first.status().ToString().c_str());
  } else {
    CompareQueries(**database, client, caller, songs);
  }
  (*database)->Shutdown();
}

}  // namespace lyravine::bench
