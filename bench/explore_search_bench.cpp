// The explore search: each keystroke sends three prefix queries at once (released songs by
// title, artists by name, public playlists by name), measured over HTTP against raw SQLite
// reading exactly the documents those queries answer.
#include <cctype>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/value_codec.h"
#include "discovery_corpus.h"
#include "document_rows_baseline.h"
#include "http_client.h"
#include "process_stats.h"
#include "query/executor.h"
#include "report.h"
#include "server_process.h"
#include "song_corpus.h"
#include "store/sqlite/sqlite_engine.h"

namespace lyravine::bench {
namespace {

// With the prefix "ab", the two range filters keep name values from "ab" up to "ab" followed by
// this character, so "abc" is kept and "ac" is not.
constexpr const char* kPrefixEnd = "\xEF\xA3\xBF";  // U+F8FF, above every name character

// A one-letter keystroke answers tens of thousands of songs, so fewer of those are timed.
struct PrefixLength {
  std::size_t letters;
  int keystrokes;
};
// Each entry gives the prefix length and how many keystrokes of that length are timed: 10
// one-letter, 30 two-letter and 60 three-letter prefixes.
constexpr PrefixLength kPrefixLengths[] = {{1, 10}, {2, 30}, {3, 60}};

// One of the three queries a keystroke sends.
struct SearchQuery {
  // Each query combines an equality filter on flag_field with a range filter on range_field.
  const char* collection;
  const char* range_field;
  const char* flag_field;
  bool flag_value;
};
constexpr SearchQuery kSearchQueries[] = {
    {"songs", "title_lower", "preRelease", false},
    {"users", "name_lower", "isArtist", true},
    {"playlists", "name_lower", "isPublic", true},
};
constexpr std::size_t kQueriesPerKeystroke = std::size(kSearchQueries);

using Millis = std::chrono::duration<double, std::milli>;

// ToQuery and ToJson must build the same three filters. The in-process results from ToQuery are
// the expected answers used to check the HTTP runs of ToJson.
query::Query ToQuery(const SearchQuery& search, const std::string& prefix) {
  query::Query q;
  q.collection = ResourcePath::ParseCollection(search.collection).value();
  const FieldPath range({search.range_field});
  q.filters.push_back({FieldPath({search.flag_field}), query::Operator::kEqual, search.flag_value});
  q.filters.push_back({range, query::Operator::kGreaterOrEqual, prefix});
  q.filters.push_back({range, query::Operator::kLessOrEqual, prefix + kPrefixEnd});
  return q;
}

std::string ToJson(const SearchQuery& search, const std::string& prefix) {
  std::string body = R"({"query":{"collection":")";
  body += search.collection;
  body += R"(","where":[{"field":")";
  body += search.flag_field;
  body += R"(","op":"==","value":)";
  body += search.flag_value ? "true" : "false";
  body += R"(},{"field":")";
  body += search.range_field;
  body += R"(","op":">=","value":)";
  AppendJsonString(body, prefix);
  body += R"(},{"field":")";
  body += search.range_field;
  body += R"(","op":"<=","value":)";
  AppendJsonString(body, prefix + kPrefixEnd);
  body += "}]}}";
  return body;
}

// Every call reseeds with 11, so a list does not depend on earlier calls and each run repeats the
// same prefixes.
std::vector<std::string> Prefixes(const PrefixLength& length) {
  std::mt19937_64 random(11);
  std::vector<std::string> prefixes;
  for (int i = 0; i < length.keystrokes; ++i) {
    std::string title = RandomTitle(random);
    // Titles are lowercased because the range fields are the lowercased name fields.
    for (char& c : title) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A title shorter than the requested length is kept whole.
    prefixes.push_back(title.substr(0, length.letters));
  }
  return prefixes;
}

// The ids each query of a keystroke answers, in the order of kSearchQueries.
using KeystrokeResults = std::vector<std::vector<std::string>>;

// Each query gets a read view of its own. Ids are collected in the order the query returns its
// documents.
KeystrokeResults ResultsInProcess(store::Engine& engine, const std::string& prefix) {
  KeystrokeResults results;
  for (const SearchQuery& search : kSearchQueries) {
    auto view = engine.BeginRead();
    if (!view.ok()) throw std::runtime_error(view.status().ToString());
    auto documents = query::RunQuery(**view, ToQuery(search, prefix));
    if (!documents.ok()) throw std::runtime_error(documents.status().ToString());
    std::vector<std::string>& ids = results.emplace_back();
    for (const Document& document : *documents) ids.push_back(document.path.id());
  }
  return results;
}

// Runs the keystroke's three parts on threads of their own, as a client's three requests
// would be in flight together; returns the time until the last one is done.
double ConcurrentMillis(const std::function<void(std::size_t)>& part) {
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  // Each thread writes only its own slot, so the threads share no written state.
  std::vector<std::exception_ptr> failures(kQueriesPerKeystroke);
  for (std::size_t i = 0; i < kQueriesPerKeystroke; ++i) {
    threads.emplace_back([&, i] {
      try {
        part(i);
      } catch (...) {
        failures[i] = std::current_exception();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // The time is read only after all threads have joined. The first failure in query order is
  // rethrown only after that.
  const double millis = Millis(std::chrono::steady_clock::now() - start).count();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
  return millis;
}

// Builds the median result count per collection, for example "songs 1200, users 40, playlists 15".
std::string Sizes(const std::vector<std::vector<double>>& sizes) {
  std::string text;
  for (std::size_t i = 0; i < kQueriesPerKeystroke; ++i) {
    if (i > 0) text += ", ";
    text += std::string(kSearchQueries[i].collection) + " " +
            std::to_string(static_cast<int64_t>(Percentile(sizes[i], 50)));
  }
  return text;
}

}  // namespace

void RunExploreSearchBenchmark(const std::filesystem::path& data_dir, int64_t songs) {
  // For example, 100,000 songs give 20,000 users and 10,000 playlists.
  const int64_t users = songs / 5;
  const int64_t playlists = songs / 10;
  std::fprintf(stderr, "loading %lld users and %lld playlists for the explore search\n",
               static_cast<long long>(users), static_cast<long long>(playlists));
  // The users and playlists go into the same store that already holds the songs.
  LoadUsersAndPlaylists(data_dir, users, playlists);

  std::vector<std::vector<std::string>> prefixes;
  std::vector<std::vector<KeystrokeResults>> expected;
  {
    // The engine is scoped to this block, so it is closed before the server opens the same
    // directory. The expected results are computed here, outside any timing.
    auto engine = store::OpenSqliteEngine(data_dir);
    if (!engine.ok()) throw std::runtime_error(engine.status().ToString());
    for (const PrefixLength& length : kPrefixLengths) {
      prefixes.push_back(Prefixes(length));
      std::vector<KeystrokeResults>& results = expected.emplace_back();
      for (const std::string& prefix : prefixes.back()) {
        results.push_back(ResultsInProcess(**engine, prefix));
      }
    }
  }

  std::vector<std::vector<double>> baseline(std::size(kPrefixLengths));
  {
    // There is one reader per query, so each of the three threads uses its own connection and
    // statements.
    std::vector<std::unique_ptr<DocumentRowsReader>> readers;
    for (std::size_t i = 0; i < kQueriesPerKeystroke; ++i) {
      readers.push_back(std::make_unique<DocumentRowsReader>(data_dir));
    }
    for (std::size_t l = 0; l < std::size(kPrefixLengths); ++l) {
      for (const KeystrokeResults& results : expected[l]) {
        baseline[l].push_back(ConcurrentMillis(
            [&](std::size_t q) { readers[q]->Read(kSearchQueries[q].collection, results[q]); }));
      }
    }
  }

  std::vector<std::vector<double>> over_http(std::size(kPrefixLengths));
  {
    testing::ServerProcess server(ServerBinary(), data_dir, {"--open-rules"});
    // There is one client per query, so the three requests travel over separate connections at the
    // same time.
    std::vector<std::unique_ptr<testing::HttpClient>> clients;
    for (std::size_t i = 0; i < kQueriesPerKeystroke; ++i) {
      clients.push_back(std::make_unique<testing::HttpClient>(server.port()));
    }
    for (std::size_t l = 0; l < std::size(kPrefixLengths); ++l) {
      for (std::size_t k = 0; k < prefixes[l].size(); ++k) {
        // The answers are collected per slot, and each thread fills only its own slot.
        std::vector<testing::HttpResponse> answers(kQueriesPerKeystroke);
        over_http[l].push_back(ConcurrentMillis([&](std::size_t q) {
          answers[q] = clients[q]->Post("/v1/query", ToJson(kSearchQueries[q], prefixes[l][k]));
        }));
        for (std::size_t q = 0; q < kQueriesPerKeystroke; ++q) {
          // Only the number of documents is compared with the in-process result, not their ids.
          if (answers[q].status != 200 ||
              answers[q].Json()["documents"].size() != expected[l][k][q].size()) {
            throw std::runtime_error("explore search over HTTP answered other documents");
          }
        }
      }
    }
  }

  const std::string corpus = std::to_string(songs) + " songs, " + std::to_string(users) +
                             " users, " + std::to_string(playlists) + " playlists";
  for (std::size_t l = 0; l < std::size(kPrefixLengths); ++l) {
    std::vector<std::vector<double>> sizes(kQueriesPerKeystroke);
    for (const KeystrokeResults& results : expected[l]) {
      for (std::size_t q = 0; q < kQueriesPerKeystroke; ++q) {
        sizes[q].push_back(static_cast<double>(results[q].size()));
      }
    }
    const double http50 = Percentile(over_http[l], 50);
    // For example, 6 ms over HTTP against 2 ms raw gives a ratio of 3, which meets the
    // three-letter target.
    const double raw50 = Percentile(baseline[l], 50);
    const std::size_t letters = kPrefixLengths[l].letters;
    Report("explore search keystroke over HTTP, " + std::to_string(letters) + " letter" +
               (letters == 1 ? "" : "s") + ", p50 (" + corpus + "; results p50: " + Sizes(sizes) +
               ")",
           http50, "ms", "raw SQLite reading the results", raw50, "ms", http50 / raw50,
           letters == 3 ? "ratio <= 3" : "reported");
  }
}

}  // namespace lyravine::bench
