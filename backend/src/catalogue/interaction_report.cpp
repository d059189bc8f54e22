/*
 * Turns the callable's raw data into an InteractionReport, checking members in a fixed order:
 * songId, artistId, type, country, then playSeconds. The first failing member ends parsing with
 * invalid-argument whose message starts with that member's name and a colon, which the tracking
 * tests match on. Lookups go through Member, which yields null for an absent member, so each check
 * treats absence and a wrong kind alike.
 */
#include "catalogue/interaction_report.h"

#include <array>
#include <cmath>
#include <string_view>
#include <utility>

#include "core/limits.h"

namespace lyravine::catalogue {
namespace {

// Wire names for the four interaction kinds; the parser scans the whole table and matches a name
// only by exact, case-sensitive comparison.
constexpr std::array<std::pair<std::string_view, InteractionType>, 4> kTypes = {{
    {"stream", InteractionType::kStream},
    {"save", InteractionType::kSave},
    {"playlist", InteractionType::kPlaylist},
    {"share", InteractionType::kShare},
}};

constexpr std::string_view kGlobal = "GLOBAL";

const Value* Member(const Map& data, std::string_view name) {
  const auto found = data.find(name);
  return found == data.end() ? nullptr : &found->second;
}

Result<std::string> Text(const Map& data, std::string_view name) {
  const Value* value = Member(data, name);
  // Absence, a non-string and an empty string all give the same error, so a parsed report never
  // holds an empty song, artist, type or country.
  if (value == nullptr || !value->is_string() || value->string().empty()) {
    return InvalidArgument(std::string(name) + ": expected a non-empty text");
  }
  return value->string();
}

// A slash would add path segments, so "a/b" is refused, as a tracking test checks; "." and ".."
// are refused outright.
bool IsDocumentId(std::string_view id) {
  return !id.empty() && id.size() <= limits::kMaxIdBytes && id != "." && id != ".." &&
         id.find('/') == std::string_view::npos;
}

// Only pairs of ASCII upper-case letters such as "DE" pass besides GLOBAL; "de" and "DEU" fail, as
// the tracking tests check.
bool IsRegion(std::string_view country) {
  if (country == kGlobal) return true;
  return country.size() == 2 && country[0] >= 'A' && country[0] <= 'Z' && country[1] >= 'A' &&
         country[1] <= 'Z';
}

// A whole number of seconds; clients in JavaScript may send 30 as 30.0.
std::optional<int64_t> WholeSeconds(const Value& value) {
  if (value.is_integer()) {
    return value.integer() >= 0 ? std::optional<int64_t>(value.integer()) : std::nullopt;
  }
  // The bound keeps the conversion to an integer exact and defined.
  constexpr double kLargest = 1e15;
  if (value.is_double() && value.as_double() >= 0 && value.as_double() <= kLargest &&
      std::trunc(value.as_double()) == value.as_double()) {
    return static_cast<int64_t>(value.as_double());
  }
  return std::nullopt;
}

}  // namespace

Result<InteractionReport> ParseInteractionReport(const Value& data) {
  if (!data.is_map()) {
    return InvalidArgument("data: expected an object with songId, artistId, type and country");
  }
  const Map& fields = data.map();
  InteractionReport report;
  LV_ASSIGN_OR_RETURN(report.song_id, Text(fields, "songId"));
  if (!IsDocumentId(report.song_id)) return InvalidArgument("songId: not a document id");
  LV_ASSIGN_OR_RETURN(report.artist_id, Text(fields, "artistId"));
  LV_ASSIGN_OR_RETURN(std::string type, Text(fields, "type"));
  bool known = false;
  for (const auto& [name, kind] : kTypes) {
    if (name == type) {
      report.type = kind;
      known = true;
    }
  }
  if (!known) return InvalidArgument("type: expected stream, save, playlist or share");
  LV_ASSIGN_OR_RETURN(report.country, Text(fields, "country"));
  if (!IsRegion(report.country)) {
    return InvalidArgument("country: expected two upper-case letters or GLOBAL");
  }
  const Value* seconds = Member(fields, "playSeconds");
  if (seconds != nullptr) {
    report.play_seconds = WholeSeconds(*seconds);
    // A present playSeconds must be valid even for a save or share, so "30" sent as text fails
    // there too.
    if (!report.play_seconds) return InvalidArgument("playSeconds: expected a whole number >= 0");
  } else if (report.type == InteractionType::kStream) {
    return InvalidArgument("playSeconds: required for a stream");
  }
  return report;
}

}  // namespace lyravine::catalogue
