/*
 * Seeds demo concerts. It writes four touring artists' user records, then finds all artist records
 * and those without tour dates. The latter receive the 30 tour dates of kConcerts with rendered
 * flyers. Finally it runs SyncArtistConcerts for every artist with a GeonamesGeocoder, so the
 * tours/{tourId} concerts exist. The order matters: the new artists must be committed before the
 * artist query can see them, and the tour dates before the sync reads them.
 */
#include "concerts/demo_concerts.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogue/demo_media/cover_art.h"
#include "catalogue/demo_user_record.h"
#include "catalogue/user_library.h"
#include "concerts/concert_sync.h"
#include "concerts/geonames_geocoder.h"
#include "core/random.h"
#include "docs/set_write.h"
#include "files/download_address.h"
#include "query/query.h"

namespace lyravine::concerts {
namespace {

// Microsecond units for Timestamp arithmetic: a minute is 60,000,000 and a day 86,400,000,000.
constexpr int64_t kMinuteMicros = 60LL * 1000 * 1000;
constexpr int64_t kHourMicros = 60 * kMinuteMicros;
constexpr int64_t kDayMicros = 24 * kHourMicros;
constexpr int kFlyerSide = 480;
constexpr std::size_t kUidLength = 28;  // as the accounts' uids

// The enumerators double as indices 0 to 3 into the flyer array in SeedTourDates, so their order
// and count must match it.
enum class Metro { kBerlin, kHamburg, kLondon, kNewYork };

struct DemoConcert {
  std::string_view name;
  std::string_view venue;
  std::string_view address;
  std::string_view city;
  std::string_view country;
  std::string_view price;
  int days_from_now;  // at 20:00 UTC that day; 0 with `started_minutes_ago` for a running show
  bool tickets;
  Metro metro;
  // A value above 0 makes StartOf ignore days_from_now and place the start that many minutes
  // before now.
  int started_minutes_ago = 0;
};

// Around each centre: the city itself and towns at increasing distance (the kilometres are
// the great-circle distance from the centre's gazetteer position).
constexpr std::array<DemoConcert, 30> kConcerts = {{
    {"Doors Open Matinee", "Columbiahalle", "Columbiadamm 13", "Berlin", "Germany", "35", 0, true,
     Metro::kBerlin, 3},
    {"Spree Lights", "Astra Kulturhaus", "Revaler Str. 99", "Berlin", "DE", "28", 9, true,
     Metro::kBerlin},
    {"Bernau Backyard Sessions", "Ofenhalle", "Breitscheidstr. 43", "Bernau bei Berlin", "Germany",
     "12", 5, false, Metro::kBerlin},  // 21 km
    {"Waschhaus Nights", "Waschhaus", "Schiffbauergasse 6", "Potsdam", "Germany", "22", 12, true,
     Metro::kBerlin},  // 27 km
    {"Schlosspark Open Air", "Schlosspark", "Havelstr. 1", "Oranienburg", "", "18", 16, false,
     Metro::kBerlin},  // 28 km
    {"Forest Echoes", "Exil", "Eisenbahnstr. 84", "Eberswalde", "Germany", "15", 20, false,
     Metro::kBerlin},  // 44 km
    {"Oder Riverside", "Kleist Forum", "Platz der Einheit 1", "Frankfurt (Oder)", "Germany", "19",
     24, true, Metro::kBerlin},  // 80 km
    {"Lausitz Lights", "Gladhouse", "Straße der Jugend 16", "Cottbus", "Germany", "17", 27, false,
     Metro::kBerlin},  // 106 km
    {"Elbe Arena Night", "Factory", "Sandtorstr. 1", "Magdeburg", "Germany", "21", 33, true,
     Metro::kBerlin},  // 129 km, the month ahead
    {"Harbour Lights", "Große Freiheit 36", "Große Freiheit 36", "Hamburg", "Germany", "30", 2,
     true, Metro::kHamburg},
    {"Fabrik Session", "Fabrik", "Barnerstr. 36", "Hamburg", "DE", "26", 14, true, Metro::kHamburg},
    {"Northern Fringe", "Kulturwerk", "Stormarnstr. 55", "Norderstedt", "Germany", "14", 6, false,
     Metro::kHamburg},  // 15 km
    {"Salt Town Songs", "Salon Hansen", "Salzstr. 1", "Lüneburg", "Germany", "16", 10, false,
     Metro::kHamburg},  // 44 km
    {"Marzipan Beats", "Kulturwerft Gollan", "Einsiedelstr. 6", "Lübeck", "Germany", "20", 18, true,
     Metro::kHamburg},  // 58 km
    {"Kieler Woche Warm-up", "Pumpe", "Haßstr. 22", "Kiel", "Germany", "18", 22, false,
     Metro::kHamburg},  // 86 km
    {"Castle Lake Live", "Speicher", "Röntgenstr. 20", "Schwerin", "Germany", "17", 25, false,
     Metro::kHamburg},  // 94 km
    {"Weser Waves", "Schlachthof", "Findorffstr. 51", "Bremen", "Germany", "24", 8, true,
     Metro::kHamburg},  // 95 km
    {"Brixton Nights", "O2 Academy Brixton", "211 Stockwell Rd", "London", "United Kingdom", "40",
     4, true, Metro::kLondon},
    {"Camden Roundhouse Live", "Roundhouse", "Chalk Farm Rd", "London", "UK", "45", 15, true,
     Metro::kLondon},
    {"South London Sound", "Fairfield Halls", "Park Ln", "Croydon", "UK", "25", 7, true,
     Metro::kLondon},  // 14 km
    {"Thames Valley Tones", "Sub89", "Friar St", "Reading", "GB", "22", 11, false,
     Metro::kLondon},  // 59 km
    {"Seafront Sessions", "Concorde 2", "Madeira Dr", "Brighton", "United Kingdom", "24", 19, true,
     Metro::kLondon},  // 76 km
    {"Cambridge Corn Exchange Show", "Corn Exchange", "Wheeler St", "Cambridge", "UK", "28", 23,
     true, Metro::kLondon},  // 79 km, not Cambridge in Massachusetts
    {"Dreaming Spires", "O2 Academy Oxford", "190 Cowley Rd", "Oxford", "UK", "23", 26, false,
     Metro::kLondon},  // 83 km
    {"Bowery Late Show", "Bowery Ballroom", "6 Delancey St", "New York", "USA", "38", 3, true,
     Metro::kNewYork},
    {"Hudson View", "White Eagle Hall", "337 Newark Ave", "Jersey City", "US", "27", 13, true,
     Metro::kNewYork},  // 6 km
    {"Brooklyn Rooftop", "Elsewhere", "599 Johnson Ave", "Brooklyn", "US", "30", 17, false,
     Metro::kNewYork},  // 9 km
    {"Riverdale Revue", "Untermyer Park", "945 N Broadway", "Yonkers", "United States", "20", 21,
     false, Metro::kNewYork},  // 26 km
    {"College Town Echo", "College Street Music Hall", "238 College St", "New Haven", "US", "29",
     28, true, Metro::kNewYork},  // 112 km
    {"Liberty Bell Beats", "Union Transfer", "1026 Spring Garden St", "Philadelphia", "US", "33",
     10, true, Metro::kNewYork},  // 130 km
}};

// One design per metro area, so all flyers of an area share a look: three RGB colours and a motif.
// The return after the switch covers values outside the enumerators.
catalogue::CoverDesign FlyerDesign(Metro metro) {
  using catalogue::CoverMotif;
  switch (metro) {
    case Metro::kBerlin:
      return {{20, 20, 30}, {200, 40, 60}, {255, 220, 120}, CoverMotif::kStripes};
    case Metro::kHamburg:
      return {{10, 40, 80}, {60, 160, 200}, {240, 250, 255}, CoverMotif::kRings};
    case Metro::kLondon:
      return {{60, 10, 60}, {230, 120, 40}, {255, 240, 200}, CoverMotif::kSun};
    case Metro::kNewYork:
      return {{15, 15, 15}, {90, 90, 120}, {250, 200, 60}, CoverMotif::kDots};
  }
  return {};
}

Timestamp StartOf(const DemoConcert& concert, Timestamp now) {
  // For example, 3 minutes ago gives now minus 180,000,000 microseconds.
  if (concert.started_minutes_ago > 0) {
    return Timestamp{now.micros - concert.started_minutes_ago * kMinuteMicros};
  }
  // Rounds now down to midnight UTC of the current day, then adds whole days; with days_from_now 9
  // the show starts at 20:00 UTC nine days after today.
  const int64_t day = now.micros - now.micros % kDayMicros + concert.days_from_now * kDayMicros;
  return Timestamp{day + 20 * kHourMicros};
}

// Artists who tour but have no songs in the demo catalogue, with genres of their own, so that
// the genre filter has several to choose from. Their records are those registration writes;
// nobody signs in as them.
struct TouringArtist {
  std::string_view name;
  std::string_view artist_name;
  std::string_view username;
  std::string_view genre;
};

// Each artist has a different genre, so the concerts spread over several genres alongside those of
// the catalogue artists.
constexpr std::array<TouringArtist, 4> kTouringArtists = {{
    {"Mara Lind", "Mara Lind", "maralind", "Electronic"},
    {"Jonah Reed", "The Night Owls", "nightowls", "Rock"},
    {"Lucía Campos", "Lucía Campos", "luciacampos", "Soul"},
    {"Kwame Mensah", "Kwame M", "kwamem", "Jazz"},
}};

// Writes the four records in one commit, and creates each library only after that commit.
Status SeedTouringArtists(docs::Database& database) {
  std::vector<std::string> uids;
  std::vector<docs::Write> writes;
  for (const TouringArtist& artist : kTouringArtists) {
    // A fresh random uid on every call, so running the seed twice adds four more artists rather
    // than reusing these.
    const std::string uid = GenerateAlphanumericId(kUidLength);
    LV_ASSIGN_OR_RETURN(docs::Write write,
                        catalogue::DemoUserRecordWrite(
                            {.uid = uid,
                             .email = std::string(artist.username) + "@touring.demo.lyravine",
                             .name = std::string(artist.name),
                             .username = std::string(artist.username),
                             .is_artist = true,
                             .artist_name = std::string(artist.artist_name),
                             .genre = std::string(artist.genre)}));
    writes.push_back(std::move(write));
    uids.push_back(uid);
  }
  LV_RETURN_IF_ERROR(database.Commit(std::move(writes)).status());
  // The library trigger's code, as for every other demo user.
  for (const std::string& uid : uids) {
    LV_RETURN_IF_ERROR(catalogue::EnsureLibrary(database, uid).status());
  }
  return Status::Ok();
}

// `all` holds every artist record. `without_tour_dates` holds those whose tours collection is
// empty; only these receive demo dates.
struct StoreArtists {
  std::vector<std::string> all;
  std::vector<std::string> without_tour_dates;
};

// Queries users with isArtist true, then runs one limit-1 query per artist, which is enough to
// tell whether any tour date exists. Artists who already tour keep their dates and get no demo
// ones.
Result<StoreArtists> Artists(docs::Database& database) {
  query::Query artists;
  LV_ASSIGN_OR_RETURN(artists.collection, ResourcePath::ParseCollection("users"));
  query::Filter is_artist;
  is_artist.field = FieldPath({"isArtist"});
  is_artist.value = Value(true);
  artists.filters.push_back(std::move(is_artist));
  LV_ASSIGN_OR_RETURN(std::vector<Document> found, database.RunQuery(artists));
  StoreArtists ids;
  for (const Document& artist : found) {
    const std::string& id = artist.path.id();
    ids.all.push_back(id);
    query::Query tours;
    LV_ASSIGN_OR_RETURN(tours.collection, ResourcePath::ParseCollection("users/" + id + "/tours"));
    tours.limit = 1;
    LV_ASSIGN_OR_RETURN(std::vector<Document> first_tour, database.RunQuery(tours));
    if (first_tour.empty()) ids.without_tour_dates.push_back(id);
  }
  return ids;
}

// The tour dates as the tour-date form writes them, each with its flyer, spread over the
// artists in turn so that the genres vary.
Status SeedTourDates(docs::Database& database, files::ObjectStore& objects, Timestamp now,
                     const std::vector<std::string>& artists, const std::string& public_url) {
  std::array<std::string, 4> flyers;
  // Each metro's flyer is rendered once, and the same JPEG bytes are stored for every concert of
  // that metro.
  for (std::size_t metro = 0; metro < flyers.size(); ++metro) {
    flyers[metro] = catalogue::RenderCoverJpeg(FlyerDesign(static_cast<Metro>(metro)), kFlyerSide);
  }
  std::vector<docs::Write> writes;
  for (std::size_t index = 0; index < kConcerts.size(); ++index) {
    const DemoConcert& concert = kConcerts[index];
    // Round robin: with four artists, concerts 0, 4, 8 and so on go to the first, so the first two
    // artists get eight dates each and the others seven.
    const std::string& artist = artists[index % artists.size()];
    // One UUID names the flyer object, the tour date and its `id` field, so the synced concert
    // lands at tours/{id}; it also ends the ticket link.
    const std::string id = GenerateUuidV4();
    // The flyer is stored as owned by the artist the date belongs to, under that artist's folder.
    auth::Caller owner;
    owner.uid = artist;
    std::string flyer_path = "tourFlyers/";
    flyer_path.append(artist).append("/").append(id);
    LV_ASSIGN_OR_RETURN(files::ObjectInfo flyer,
                        objects.Put(owner, flyer_path, "image/jpeg",
                                    flyers[static_cast<std::size_t>(concert.metro)]));
    std::string tour_path = "users/";
    tour_path.append(artist).append("/tours/").append(id);
    // Concerts without tickets get an empty ticket link.
    const std::string ticket_link =
        concert.tickets ? "https://tickets.example/concerts/" + id : std::string();
    // The country appears as a name, an ISO code or empty. The geocoder takes either form, and an
    // empty country means the city is looked up anywhere.
    LV_ASSIGN_OR_RETURN(
        docs::Write write,
        docs::SetWrite(tour_path, Map{{"id", id},
                                      {"artistID", artist},
                                      {"concertName", std::string(concert.name)},
                                      {"venue", std::string(concert.venue)},
                                      {"location", std::string(concert.address)},
                                      {"city", std::string(concert.city)},
                                      {"country", std::string(concert.country)},
                                      {"price", std::string(concert.price)},
                                      {"date", StartOf(concert, now)},
                                      {"ticketsAvailable", concert.tickets},
                                      {"ticketPlatform", ticket_link},
                                      {"flyerURL", files::DownloadAddress(public_url, flyer)},
                                      {"dateCreated", now}}));
    writes.push_back(std::move(write));
  }
  // All 30 tour dates go in one commit.
  return database.Commit(std::move(writes)).status();
}

}  // namespace

Status SeedConcerts(docs::Database& database, files::ObjectStore& objects, Clock& clock,
                    const std::string& public_url) {
  LV_RETURN_IF_ERROR(SeedTouringArtists(database));
  LV_ASSIGN_OR_RETURN(StoreArtists artists, Artists(database));
  LV_RETURN_IF_ERROR(
      SeedTourDates(database, objects, clock.Now(), artists.without_tour_dates, public_url));
  // The sync covers every artist, not only those given dates here, so the existing tour dates of
  // other artists also get their concerts brought in line.
  const GeonamesGeocoder geocoder;
  for (const std::string& artist : artists.all) {
    LV_RETURN_IF_ERROR(SyncArtistConcerts(database, geocoder, artist));
  }
  return Status::Ok();
}

}  // namespace lyravine::concerts
