// The weekly chart job on 100,000 weekly song records (30 countries, 20 genres, 5,000
// artists), in process on one store, against reading those records alone.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogue/weekly_counts.h"
#include "charts/chart_job.h"
#include "docs/database.h"
#include "report.h"
#include "setup_check.h"
#include "temp_dir.h"

namespace lyravine::bench {
namespace {

// Artists and genres divide the records evenly, with each artist getting 20 songs.
constexpr int kRecords = 100000;
constexpr int kArtists = 5000;
constexpr int kGenres = 20;
constexpr int kRuns = 3;
// Both 5,000 artists and 100,000 records are multiples of 500, so every write goes out in a full
// batch and none is left over.
constexpr std::size_t kRecordsPerCommit = 500;
constexpr std::array<const char*, 30> kCountries = {
    "DE", "US", "GB", "FR", "BR", "JP", "NG", "AU", "MX", "ES", "IT", "NL", "SE", "PL", "CA",
    "AR", "CL", "CO", "IN", "KR", "ID", "TR", "ZA", "EG", "KE", "NZ", "PT", "AT", "CH", "IE"};
// Charts of 2026-W51 rank the records of 2026-W50.
constexpr char kCountedWeek[] = "2026-W50";
constexpr char kChartWeek[] = "2026-W51";

// Record `i`: a few countries, a popularity that falls off with the index.
Map RecordOf(int i) {
  catalogue::WeeklyCounts counts;
  counts.week = kCountedWeek;
  // Plays fall between 1 and 97; for example i = 0 gives 1 + 100000 % 97 = 91.
  const int plays = 1 + (kRecords - i) % 97;
  for (int c = 0; c < 3; ++c) {
    // Three countries, seven apart in the table; for i = 0 they are DE, AU and CA, with 91, 45 and
    // 30 streams.
    const std::string country = kCountries[static_cast<std::size_t>((i + c * 7) % 30)];
    for (int n = 0; n < plays / (c + 1); ++n)
      counts.Add(catalogue::InteractionType::kStream, country);
  }
  // Saves, playlist adds and shares go to the first country only, for indices that are multiples
  // of 3, 5 and 7.
  if (i % 3 == 0) counts.Add(catalogue::InteractionType::kSave, kCountries[i % 30]);
  if (i % 5 == 0) counts.Add(catalogue::InteractionType::kPlaylist, kCountries[i % 30]);
  if (i % 7 == 0) counts.Add(catalogue::InteractionType::kShare, kCountries[i % 30]);
  const std::string song = "song" + std::to_string(i);
  return counts.ToWeeklyRecord(song, "artist" + std::to_string(i % kArtists),
                               Value("Genre " + std::to_string(i % kGenres)));
}

void WriteRecords(docs::Database& database) {
  std::vector<docs::Write> users;
  // Artists' user records, with isArtist set, are written before any song records.
  for (int a = 0; a < kArtists; ++a) {
    docs::Write write;
    // The path is dereferenced without a check, so it must always parse.
    write.path = *ResourcePath::ParseDocument("users/artist" + std::to_string(a));
    write.fields = Map{{"isArtist", true}};
    users.push_back(std::move(write));
    if (users.size() == kRecordsPerCommit) {
      Check(database.Commit(std::move(users)).status());
      users.clear();
    }
  }
  std::vector<docs::Write> writes;
  for (int i = 0; i < kRecords; ++i) {
    docs::Write write;
    write.path = *ResourcePath::ParseDocument(std::string("chartWeeks/") + kCountedWeek +
                                              "/songs/song" + std::to_string(i));
    write.fields = RecordOf(i);
    writes.push_back(std::move(write));
    if (writes.size() == kRecordsPerCommit) {
      Check(database.Commit(std::move(writes)).status());
      writes.clear();
    }
  }
}

// Runs the work three times and takes the median, which is the middle of the three timings.
template <typename Run>
double MedianMillis(Run run) {
  std::vector<double> millis;
  for (int i = 0; i < kRuns; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    millis.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  return Percentile(millis, 50);
}

}  // namespace

void RunChartJobBenchmark() {
  testing::TempDir dir;
  // The database is opened in process, with no server in between.
  auto opened = docs::Database::Open({dir.path(), nullptr});
  Check(opened.status());
  docs::Database& database = **opened;
  std::fprintf(stderr, "writing %d weekly records for the chart job benchmark\n", kRecords);
  WriteRecords(database);
  const ResourcePath records =
      *ResourcePath::ParseCollection(std::string("chartWeeks/") + kCountedWeek + "/songs");
  std::size_t read = 0;
  // The baseline only lists the counted week's songs collection; the size check that follows makes
  // sure every record was read.
  const double baseline = MedianMillis([&] {
    Result<std::vector<Document>> listed = database.List(records);
    Check(listed.status());
    read = listed->size();
  });
  if (read != kRecords) throw std::runtime_error("the records did not all come back");
  std::size_t charts = 0;
  const double job = MedianMillis([&] {
    // Each run recomputes the charts of kChartWeek from the same records; the chart count from the
    // last run ends up in the report label.
    Result<charts::ChartRun> run = charts::ComputeWeeklyCharts(database, kChartWeek);
    Check(run.status());
    charts = run->charts;
  });
  // Shutdown happens before reporting, so the timings cover only the listing and the job.
  database.Shutdown();
  // The job passes when it takes at most three times as long as the plain read.
  Report("chart job, 100k records (" + std::to_string(charts) + " charts), p50", job, "ms",
         "reading the records", baseline, "ms", job / baseline, "<= 3x");
}

}  // namespace lyravine::bench
