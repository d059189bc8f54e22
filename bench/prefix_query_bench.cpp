// The title search: a prefix range on title_lower with preRelease == false on a large song
// collection, through the indexes, against a full scan of the same collection.
#include <chrono>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/value_codec.h"
#include "http_client.h"
#include "process_stats.h"
#include "query/executor.h"
#include "report.h"
#include "server_process.h"
#include "song_corpus.h"
#include "store/sqlite/sqlite_engine.h"
#include "temp_dir.h"

namespace lyravine::bench {
namespace {

// Each prefix is timed once in process and once over HTTP.
constexpr int kQueries = 200;
// The full scan is slow on a large collection, so only the first three prefixes are scanned and
// their median is the baseline.
constexpr int kScans = 3;
constexpr const char* kPrefixEnd = "\xEF\xA3\xBF";  // U+F8FF, above every title character

using Millis = std::chrono::duration<double, std::milli>;

// The range from prefix to prefix followed by kPrefixEnd holds every title_lower that starts with
// prefix, since kPrefixEnd sorts above any title character.
query::Query PrefixQuery(const std::string& prefix) {
  query::Query q;
  q.collection = ResourcePath::ParseCollection("songs").value();
  q.filters.push_back({FieldPath({"title_lower"}), query::Operator::kGreaterOrEqual, prefix});
  q.filters.push_back(
      {FieldPath({"title_lower"}), query::Operator::kLessOrEqual, prefix + kPrefixEnd});
  q.filters.push_back({FieldPath({"preRelease"}), query::Operator::kEqual, false});
  return q;
}

// The same three filters as PrefixQuery, written as the JSON body /v1/query takes, with prefix and
// upper bound added through AppendJsonString.
std::string PrefixQueryJson(const std::string& prefix) {
  std::string upper = prefix + kPrefixEnd;
  std::string body = R"({"query":{"collection":"songs","where":[)";
  body += R"({"field":"title_lower","op":">=","value":)";
  AppendJsonString(body, prefix);
  body += R"(},{"field":"title_lower","op":"<=","value":)";
  AppendJsonString(body, upper);
  body += R"(},{"field":"preRelease","op":"==","value":false}]}})";
  return body;
}

std::vector<std::string> Prefixes() {
  // A fixed seed gives the same prefixes in every run; the corpus uses seed 42, so a prefix is
  // title-shaped but need not match a stored title.
  std::mt19937_64 random(7);
  std::vector<std::string> prefixes;
  for (int i = 0; i < kQueries; ++i) {
    std::string title = RandomTitle(random);
    // Lowercased to compare against title_lower, then cut to four characters: "Kora Veli Su" gives
    // "kora", while "Ba Tu" gives "ba t", with its space.
    for (char& c : title) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    prefixes.push_back(title.substr(0, 4));
  }
  return prefixes;
}

// One read view is opened before timing; the timed span decodes each document of the collection
// and applies the query's filters in this process.
double FullScanMillis(store::Engine& engine, const query::Query& q) {
  auto view = engine.BeginRead();
  if (!view.ok()) throw std::runtime_error(view.status().ToString());
  int64_t matches = 0;
  const auto start = std::chrono::steady_clock::now();
  Status scanned = (*view)->ScanCollection(q.collection, {}, store::ScanDirection::kForward,
                                           [&](store::StoredDocument&& stored) {
                                             // A document whose fields fail to decode counts as no
                                             // match instead of ending the scan.
                                             auto fields = DecodeFieldsText(stored.fields_json);
                                             if (fields.ok() && query::MatchesFilters(q, *fields))
                                               ++matches;
                                             return true;
                                           });
  if (!scanned.ok()) throw std::runtime_error(scanned.ToString());
  return Millis(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// In process, a query opens its read snapshot, runs and closes it. Each prefix is timed in
// process and over HTTP back to back, so that both figures see the same machine state.
void RunPrefixQueryBenchmark(const std::filesystem::path& data_dir, int64_t songs) {
  const std::vector<std::string> prefixes = Prefixes();
  auto engine = store::OpenSqliteEngine(data_dir);
  if (!engine.ok()) throw std::runtime_error(engine.status().ToString());
  std::vector<double> scans(kScans);
  // The scans use prefixes 0 to 2, so kScans must not exceed kQueries.
  for (int i = 0; i < kScans; ++i) scans[i] = FullScanMillis(**engine, PrefixQuery(prefixes[i]));

  std::vector<double> indexed;
  std::vector<double> over_http;
  {
    // The server opens the same data_dir while the engine stays open; the block stops the server
    // before the engine is closed.
    testing::ServerProcess server(ServerBinary(), data_dir, {"--open-rules"});
    testing::HttpClient client(server.port());
    auto in_process = [&](const std::string& prefix) {
      const auto start = std::chrono::steady_clock::now();
      // Opening the snapshot is inside the timed span, as is releasing it below.
      auto view = (*engine)->BeginRead();
      if (!view.ok()) throw std::runtime_error(view.status().ToString());
      auto result = query::RunQuery(**view, PrefixQuery(prefix));
      view->reset();
      // The sample is recorded before the result is checked, so a failing query still leaves its
      // time before the throw.
      indexed.push_back(Millis(std::chrono::steady_clock::now() - start).count());
      if (!result.ok()) throw std::runtime_error(result.status().ToString());
    };
    auto http = [&](const std::string& prefix) {
      const auto start = std::chrono::steady_clock::now();
      if (client.Post("/v1/query", PrefixQueryJson(prefix)).status != 200) {
        throw std::runtime_error("query failed");
      }
      over_http.push_back(Millis(std::chrono::steady_clock::now() - start).count());
    };
    // Whichever runs second finds the prefix's pages warmer, so the order alternates.
    for (std::size_t i = 0; i < prefixes.size(); ++i) {
      if (i % 2 == 0) {
        in_process(prefixes[i]);
        http(prefixes[i]);
      } else {
        http(prefixes[i]);
        in_process(prefixes[i]);
      }
    }
  }
  // Closes the engine only after the server in the block above has stopped.
  engine->reset();

  const double scan = Percentile(scans, 50);
  const double p50 = Percentile(indexed, 50);
  const double http50 = Percentile(over_http, 50);
  const std::string size = std::to_string(songs) + " songs";
  // Ratios are scan over query time, so larger is better: a 400 ms scan against a 2 ms query gives
  // 200; the third report divides HTTP by in process, where 1.3 allows HTTP 30 % more.
  Report("prefix query in process, p50 (" + size + ")", p50, "ms", "full scan", scan, "ms",
         scan / p50, "p50 < 2 ms, ratio >= 100");
  Report("prefix query over HTTP, p50 (" + size + ")", http50, "ms", "full scan", scan, "ms",
         scan / http50, "p50 < 2 ms, ratio >= 100");
  Report("prefix query over HTTP against in process, p50 (" + size + ")", http50, "ms",
         "in process", p50, "ms", http50 / p50, "ratio <= 1.3");
}

}  // namespace lyravine::bench
