/*
 * Implements `charts compute`: it parses the words after "charts", takes the requested week or the
 * one due now, and validates the week key. It then opens the data directory chosen by the serve
 * settings rules and runs ComputeWeeklyCharts once. Only when that run published does it refresh
 * the playlist scores, using the same timestamp that chose the default week. The database is shut
 * down before anything is printed. The run's JSON line is printed even when the later refresh
 * failed, and the exit code is then 1.
 */
#include "cli/charts_command.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>

#include "catalogue/playlist_score.h"
#include "charts/chart_job.h"
#include "charts/chart_week.h"
#include "cli/serve_settings.h"
#include "docs/database.h"

namespace lyravine::cli {
namespace {

constexpr int kFailure = 1;
constexpr int kUsageError = 2;

constexpr std::string_view kUsage =
    "usage: lyravine-server charts compute [--week W] [--data DIR]\n"
    "  W: a week key such as 2026-W51; default the week whose charts are due now.\n"
    "  Run it while no serve uses DIR.\n";

int Fail(const Status& status) {
  std::fprintf(stderr, "lyravine-server charts: %s\n", status.ToString().c_str());
  return kFailure;
}

int Usage() {
  std::fwrite(kUsage.data(), 1, kUsage.size(), stderr);
  return kUsageError;
}

struct Arguments {
  std::optional<std::string> week;
  std::vector<std::string> data;  // passed on to the serve settings rules
};

// Requires "compute" first, followed in any order by --week W, --week=W, --data DIR or --data=DIR.
// A second week option, a trailing --week or --data without a value, or any other word gives
// nullopt. A later --data replaces an earlier one. For example, {"compute", "--week", "2026-W51",
// "--week=X"} is rejected.
std::optional<Arguments> Parse(const std::vector<std::string>& args) {
  if (args.empty() || args.front() != "compute") return std::nullopt;
  Arguments parsed;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--week" && i + 1 < args.size() && !parsed.week) {
      parsed.week = args[++i];
    } else if (args[i].starts_with("--week=") && !parsed.week) {
      parsed.week = args[i].substr(std::string_view("--week=").size());
    } else if (args[i] == "--data" && i + 1 < args.size()) {
      parsed.data = {"--data", args[++i]};
    } else if (args[i].starts_with("--data=")) {
      parsed.data = {args[i]};
    } else {
      return std::nullopt;
    }
  }
  return parsed;
}

}  // namespace

int RunChartsCommand(const std::vector<std::string>& args) {
  const std::optional<Arguments> parsed = Parse(args);
  if (!parsed) return Usage();
  SystemClock clock;
  const Timestamp now = clock.Now();
  const std::string week = parsed->week.value_or(charts::DueChartWeek(now));
  // The key is checked before the store is opened, so a malformed week exits with 2 without
  // touching the data directory.
  if (Status valid = charts::CheckWeekKey(week); !valid.ok()) {
    std::fprintf(stderr, "lyravine-server charts: --week: %s\n", valid.message().c_str());
    return kUsageError;
  }
  Result<ServeSettings> settings = ParseServeSettings(parsed->data, ProcessEnvironment);
  if (!settings.ok()) return Fail(settings.status());
  Result<std::unique_ptr<docs::Database>> opened =
      docs::Database::Open(docs::DatabaseOptions{settings->data_dir, nullptr});
  if (!opened.ok()) return Fail(opened.status());
  docs::Database& database = **opened;
  Result<charts::ChartRun> run = charts::ComputeWeeklyCharts(database, week);
  Status refreshed = Status::Ok();
  if (run.ok() && run->published) refreshed = catalogue::RefreshPlaylistScores(database, now);
  // Shutdown comes before every return that follows, so the opened database is closed on both the
  // failure and the success paths.
  database.Shutdown();
  if (!run.ok()) return Fail(run.status());
  std::printf("%s\n", nlohmann::json{{"week", run->week},
                                     {"published", run->published},
                                     {"charts", run->charts},
                                     {"latestWeek", run->latest_week},
                                     {"featuredArtist", run->featured_artist}}
                          .dump()
                          .c_str());
  if (!refreshed.ok()) return Fail(refreshed);
  return 0;
}

}  // namespace lyravine::cli
