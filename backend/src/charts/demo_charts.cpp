#include "charts/demo_charts.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/berlin_calendar.h"
#include "catalogue/weekly_counts.h"
#include "charts/chart_job.h"
#include "charts/chart_week.h"
#include "core/map_fields.h"

namespace lyravine::charts {
namespace {

using catalogue::InteractionType;

// Listeners on every continent, so that each continent chart and a few country charts fill.
constexpr std::array<std::string_view, 10> kCountries = {"DE", "US", "GB", "FR", "BR",
                                                         "JP", "NG", "AU", "MX", "ES"};
// Records per commit, well under the commit's limit.
constexpr std::size_t kRecordsPerCommit = 400;

struct DemoSong {
  std::string id;
  std::string artist;
  Value genre;
};

Result<std::vector<DemoSong>> ReleasedSongs(docs::Database& database) {
  LV_ASSIGN_OR_RETURN(ResourcePath songs_path, ResourcePath::ParseCollection("songs"));
  LV_ASSIGN_OR_RETURN(std::vector<Document> documents, database.List(songs_path));
  std::vector<DemoSong> songs;
  for (const Document& document : documents) {
    const Value* artist = FieldIn(document.fields, "artistID");
    const Value* pre_release = FieldIn(document.fields, "preRelease");
    if (artist == nullptr || !artist->is_string()) continue;
    if (pre_release != nullptr && *pre_release == Value(true)) continue;
    const Value* genre = FieldIn(document.fields, "genre");
    songs.push_back(
        {document.path.id(), artist->string(), genre != nullptr ? *genre : Value(nullptr)});
  }
  if (songs.empty()) return FailedPrecondition("the demo charts need released songs");
  return songs;
}

// How much song `index` of `count` was played in the week `weeks_ago` before the current one:
// a different order each week, so songs rise and fall; every fifth song was not played two and
// three weeks ago, so it enters the current week's charts as new.
int Plays(std::size_t index, std::size_t count, int weeks_ago) {
  const std::size_t step = weeks_ago == 1 ? 5 : weeks_ago == 2 ? 3 : 2;
  const std::size_t place = (index * step + static_cast<std::size_t>(weeks_ago)) % count;
  if (weeks_ago >= 2 && index % 5 == 4) return 0;
  return 12 + static_cast<int>(place) * 6;
}

// The song's counts: its plays over three countries, and saves, playlist additions and shares
// in the first of them.
catalogue::WeeklyCounts DemoCounts(const std::string& week, std::size_t index, int plays) {
  catalogue::WeeklyCounts counts;
  counts.week = week;
  const std::string home(kCountries[index % kCountries.size()]);
  const std::string second(kCountries[(index + 3) % kCountries.size()]);
  const std::string third(kCountries[(index + 7) % kCountries.size()]);
  const auto add = [&counts](InteractionType type, int times, const std::string& country) {
    for (int i = 0; i < times; ++i) counts.Add(type, country);
  };
  add(InteractionType::kStream, plays / 2, home);
  add(InteractionType::kStream, plays * 3 / 10, second);
  add(InteractionType::kStream, plays - plays / 2 - plays * 3 / 10, third);
  add(InteractionType::kSave, plays / 10, home);
  add(InteractionType::kPlaylist, plays / 20, home);
  add(InteractionType::kShare, plays / 15, second);
  return counts;
}

Status WriteRecords(docs::Database& database, const std::vector<DemoSong>& songs,
                    const std::string& week, int weeks_ago) {
  std::vector<docs::Write> writes;
  for (std::size_t i = 0; i < songs.size(); ++i) {
    const int plays = Plays(i, songs.size(), weeks_ago);
    if (plays == 0) continue;
    docs::Write write;
    LV_ASSIGN_OR_RETURN(
        write.path, ResourcePath::ParseDocument("chartWeeks/" + week + "/songs/" + songs[i].id));
    write.fields =
        DemoCounts(week, i, plays).ToWeeklyRecord(songs[i].id, songs[i].artist, songs[i].genre);
    writes.push_back(std::move(write));
    if (writes.size() == kRecordsPerCommit) {
      LV_RETURN_IF_ERROR(database.Commit(std::move(writes)).status());
      writes.clear();
    }
  }
  if (writes.empty()) return Status::Ok();
  return database.Commit(std::move(writes)).status();
}

}  // namespace

Status SeedDemoCharts(docs::Database& database, Clock& clock) {
  LV_ASSIGN_OR_RETURN(const std::vector<DemoSong> songs, ReleasedSongs(database));
  // weeks[0] is the current week, weeks[n] the week n weeks before it.
  std::array<std::string, 4> weeks;
  weeks[0] = catalogue::BerlinWeekKey(clock.Now());
  for (std::size_t n = 1; n < weeks.size(); ++n) {
    LV_ASSIGN_OR_RETURN(weeks[n], PreviousWeekKey(weeks[n - 1]));
  }
  for (int n = 1; n <= 3; ++n) {
    LV_RETURN_IF_ERROR(WriteRecords(database, songs, weeks[static_cast<std::size_t>(n)], n));
  }
  // The previous week first, so that the current one ends as the latest with its artist.
  for (const std::string& week : {weeks[1], weeks[0]}) {
    LV_ASSIGN_OR_RETURN(ChartRun run, ComputeWeeklyCharts(database, week));
    if (!run.published) return Internal("the demo charts of " + week + " published nothing");
  }
  return Status::Ok();
}

}  // namespace lyravine::charts
