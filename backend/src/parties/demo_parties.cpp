/*
 * Seeds two listening parties hosted by the demo artist. It finds her user record and her released
 * songs by query, writes a paid party dated three days ahead and a free party dated now, then
 * starts the free one through StartParty as its host. Each party goes in a commit of its own, so a
 * failure on the second leaves the first in place. PartyFields builds both records alike; they
 * differ only in title, promotion, date, song count and price.
 */
#include "parties/demo_parties.h"

#include <cctype>
#include <string>
#include <vector>

#include "core/random.h"
#include "parties/party_records.h"
#include "parties/party_start.h"
#include "payments/payment_records.h"
#include "query/query.h"

namespace lyravine::parties {
namespace {

constexpr std::string_view kHostName = "Nova Reyes";
constexpr std::size_t kLiveSongs = 4;
constexpr std::size_t kScheduledSongs = 6;
constexpr int64_t kMicrosPerHour = int64_t{3600} * 1000000;
constexpr int64_t kDaysAhead = 3;

// Equality query on one field of a collection; returns every match, possibly none.
Result<std::vector<Document>> Where(docs::Database& database, std::string_view collection,
                                    std::string_view field, const std::string& value) {
  query::Query query;
  LV_ASSIGN_OR_RETURN(query.collection, ResourcePath::ParseCollection(collection));
  query.filters.push_back({FieldPath({std::string(field)}), query::Operator::kEqual, Value(value)});
  return database.RunQuery(query);
}

// The host's user record and the ids of her released songs.
struct Host {
  docs::DocumentRead record;
  std::vector<std::string> songs;
};

Result<Host> FindHost(docs::Database& database) {
  LV_ASSIGN_OR_RETURN(std::vector<Document> artists,
                      Where(database, "users", "artistName", std::string(kHostName)));
  if (artists.empty()) return FailedPrecondition("the demo catalogue has no \"Nova Reyes\"");
  // When several users carry the name, the first result is taken.
  Host host{.record = {artists[0].path, artists[0], artists[0].version}, .songs = {}};
  LV_ASSIGN_OR_RETURN(std::vector<Document> songs,
                      Where(database, "songs", "artistID", artists[0].path.id()));
  for (const Document& song : songs) {
    const auto pre_release = song.fields.find("preRelease");
    // A song counts as released unless preRelease is exactly true; a missing field or any other
    // value keeps it.
    if (pre_release == song.fields.end() || pre_release->second != Value(true)) {
      host.songs.push_back(song.path.id());
    }
  }
  // The live party needs kLiveSongs tracks; the scheduled one takes up to kScheduledSongs and gets
  // fewer when she has fewer.
  if (host.songs.size() < kLiveSongs) {
    return FailedPrecondition("the demo catalogue has fewer than four released songs of hers");
  }
  return host;
}

struct DemoParty {
  std::string title;
  std::string promotion;
  Timestamp date;
  std::size_t songs = 0;
  double price = 0;
};

// The record the creation form writes for `party`.
Map PartyFields(const Host& host, const DemoParty& party, Timestamp now) {
  const std::string genre = payments::TextOf(host.record, "genre");
  std::string genre_lower = genre;
  // Each byte goes through unsigned char because std::tolower accepts only values representable as
  // unsigned char or EOF.
  for (char& c : genre_lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  Array tracks;
  // Stops at whichever is smaller, the wanted count or her released songs.
  for (std::size_t i = 0; i < party.songs && i < host.songs.size(); ++i) {
    tracks.emplace_back(host.songs[i]);
  }
  // A price of zero or less marks the party free for all; each party starts scheduled and idle
  // with no co-hosts, no purchases, voice off and an empty voice token.
  return Map{{"title", party.title},
             {"artistID", host.record.path.id()},
             {"coHostIDs", Array{}},
             {"status", "scheduled"},
             {"partyDate", party.date},
             {"createdAt", now},
             {"trackIds", std::move(tracks)},
             {"currentTrackIndex", 0},
             {"trackStartedAt", nullptr},
             {"playbackState", "idle"},
             {"voiceEnabled", false},
             {"voice", Map{{"provider", "agora"}, {"token", ""}}},
             {"imageURL", payments::TextOf(host.record, "profileImageURL")},
             {"promotionText", party.promotion},
             {"freeForAll", party.price <= 0},
             {"peopleMax", 100},
             {"price", party.price},
             {"purchaseCount", 0},
             {"genre", genre},
             {"genre_lower", genre_lower}};
}

Result<std::string> CreateParty(docs::Database& database, const Host& host, const DemoParty& party,
                                Timestamp now) {
  // The id is made here so the path is known before the write, which goes through SetIfVersion at
  // version 0 in its own commit.
  const std::string id = GenerateDocumentId();
  LV_ASSIGN_OR_RETURN(ResourcePath path, PartyPath(id));
  LV_RETURN_IF_ERROR(
      database.Commit({payments::SetIfVersion(path, PartyFields(host, party, now), 0)}).status());
  return id;
}

}  // namespace

Status SeedDemoParties(docs::Database& database, Clock& clock) {
  LV_ASSIGN_OR_RETURN(Host host, FindHost(database));
  const Timestamp now = clock.Now();
  // On the hour, three days ahead, so the countdown reads whole days at first.
  const int64_t ahead = now.micros + kDaysAhead * 24 * kMicrosPerHour;
  LV_RETURN_IF_ERROR(CreateParty(database, host,
                                 {.title = "Album Night with Nova Reyes",
                                  .promotion = "Hear my songs with me before the tour, "
                                               "with stories behind every song and your "
                                               "questions on stage.",
                                  .date = Timestamp{ahead - ahead % kMicrosPerHour},
                                  .songs = kScheduledSongs,
                                  .price = 4.99},
                                 now)
                         .status());
  LV_ASSIGN_OR_RETURN(std::string live,
                      CreateParty(database, host,
                                  {.title = "Sunday Session with Nova",
                                   .promotion = "A free hangout: four songs and a chat.",
                                   .date = now,
                                   .songs = kLiveSongs,
                                   .price = 0},
                                  now));
  // The free party, created scheduled and dated now, is started with the host's uid as the caller.
  return StartParty(database, clock, host.record.path.id(), live);
}

}  // namespace lyravine::parties
