// The artist side of the profile demo: Theo B pins a song and his coming pre-release and takes
// donations; Nova Reyes pins two songs, links all four profiles, accepts bookings (one open, one
// accepted) and sells merch; both announce concerts, one of them past.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/demo_media/cover_art.h"
#include "core/random.h"
#include "files/download_address.h"
#include "profiles/demo_profiles.h"
#include "profiles/demo_writes.h"

namespace lyravine::profiles {
namespace {

// Tag of the notification queued for each booking request.
constexpr int kBookingTag = 6;
// One hour in microseconds, 3 600 000 000, the unit of Timestamp::micros.
constexpr int64_t kHourMicros = 60LL * 60 * 1000 * 1000;
// One day, 86 400 000 000 microseconds; because this constant is int64_t, days * kDayMicros is
// computed in 64 bits.
constexpr int64_t kDayMicros = 24 * kHourMicros;
// Side length handed to RenderCoverJpeg for every flyer and merch picture.
constexpr int kPictureSide = 600;

using catalogue::CoverDesign;
using catalogue::CoverMotif;

// Moves `now` by whole days, then drops the part past the full hour: with now at 20:37,
// DaysFrom(now, 21) lands on 20:00 three weeks later; negative days give past dates.
Timestamp DaysFrom(Timestamp now, int days) {
  // Concerts start on the hour.
  const int64_t at = now.micros + days * kDayMicros;
  return Timestamp{at - at % kHourMicros};
}

// Uploads generated pictures; it only holds references, so the store and public URL it is built
// from must outlive it.
struct Uploader {
  files::ObjectStore& objects;
  const std::string& public_url;

  // Stores a generated picture as `owner`'s upload and answers its download address.
  Result<std::string> Picture(const std::string& owner, const std::string& path,
                              const CoverDesign& design) {
    // The upload is made as `owner`, so the stored object belongs to that user.
    auth::Caller caller;
    caller.uid = owner;
    LV_ASSIGN_OR_RETURN(
        files::ObjectInfo info,
        objects.Put(caller, path, "image/jpeg", catalogue::RenderCoverJpeg(design, kPictureSide)));
    // The address is derived from the public URL and the stored object's info, so it is known
    // right after the upload.
    return files::DownloadAddress(public_url, info);
  }
};

// Pins two songs for each artist and adds their profile links; songs are looked up by title in
// what the database already holds, so a missing title fails the seed before batch.Commit is
// reached.
Status PinsAndLinks(DemoBatch& batch, docs::Database& database, const DemoProfilesCast& cast) {
  LV_ASSIGN_OR_RETURN(auto theo_songs, SongsByTitle(database, cast.theo));
  LV_ASSIGN_OR_RETURN(DemoSong late_train, SongTitled(theo_songs, "Late Train Home"));
  LV_ASSIGN_OR_RETURN(DemoSong night_drive, SongTitled(theo_songs, "Night Drive"));
  LV_RETURN_IF_ERROR(batch.Merge(
      "users/" + cast.theo, Map{{"pinnedSongs", Array{Value(late_train.id), Value(night_drive.id)}},
                                {"instagramName", "https://www.instagram.com/theobeats"},
                                {"youtubeLink", "https://www.youtube.com/@theobeats"},
                                {"payPalLink", "https://www.paypal.me/theobeats"}}));
  LV_ASSIGN_OR_RETURN(auto nova_songs, SongsByTitle(database, cast.nova));
  LV_ASSIGN_OR_RETURN(DemoSong golden_hour, SongTitled(nova_songs, "Golden Hour Drive"));
  LV_ASSIGN_OR_RETURN(DemoSong velvet, SongTitled(nova_songs, "Velvet Static"));
  // Only cast.nova gets allowsBookingRequests, matching the booking requests made for her in
  // Bookings.
  return batch.Merge("users/" + cast.nova,
                     Map{{"pinnedSongs", Array{Value(golden_hour.id), Value(velvet.id)}},
                         {"instagramName", "https://www.instagram.com/novareyes"},
                         {"tiktokName", "https://www.tiktok.com/@novareyes"},
                         {"youtubeLink", "https://www.youtube.com/@novareyes"},
                         {"website", "https://novareyes.example"},
                         {"allowsBookingRequests", true}});
}

struct DemoTour {
  std::string name;
  std::string venue;
  std::string address;
  std::string city;
  std::string price;
  // Negative for a concert already past: -30 is thirty days ago.
  int days_from_now = 0;
  std::string ticket_link;  // empty: no tickets sold here
  // Whether a flyer picture is rendered, uploaded and linked.
  bool flyer = false;
};

Status Tours(DemoBatch& batch, Uploader& uploader, Timestamp now, const std::string& artist,
             const std::vector<DemoTour>& tours, const CoverDesign& flyer_design) {
  // Each tour gets a fresh UUID, used both as its document id and in its flyer's storage path.
  for (const DemoTour& tour : tours) {
    const std::string id = GenerateUuidV4();
    std::string flyer_url;
    // The flyer is uploaded through objects.Put right away, before the tour document goes to the
    // batch; without a flyer, flyerURL stays empty.
    if (tour.flyer) {
      LV_ASSIGN_OR_RETURN(
          flyer_url, uploader.Picture(artist, PathOf({"tourFlyers", artist, id}), flyer_design));
    }
    // ticketsAvailable is derived from the link: true exactly when ticket_link is non-empty.
    LV_RETURN_IF_ERROR(batch.Set(PathOf({"users", artist, "tours", id}),
                                 Map{{"id", id},
                                     {"artistID", artist},
                                     {"concertName", tour.name},
                                     {"venue", tour.venue},
                                     {"location", tour.address},
                                     {"city", tour.city},
                                     {"country", "Germany"},
                                     {"price", tour.price},
                                     {"date", DaysFrom(now, tour.days_from_now)},
                                     {"ticketsAvailable", !tour.ticket_link.empty()},
                                     {"ticketPlatform", tour.ticket_link},
                                     {"flyerURL", flyer_url},
                                     {"dateCreated", now}}));
  }
  return Status::Ok();
}

Status AllTours(DemoBatch& batch, Uploader& uploader, Timestamp now, const DemoProfilesCast& cast) {
  // Each artist gets one past concert, one coming and one later; only the coming one sells tickets
  // and has a flyer, rendered from the design passed last.
  LV_RETURN_IF_ERROR(Tours(
      batch, uploader, now, cast.theo,
      {{"Late Train Tour", "Molotow", "Nobistor 14", "Hamburg", "18", -30, "", false},
       {"Night Drive Release Show", "Festsaal Kreuzberg", "Am Flutgraben 2", "Berlin", "24", 21,
        "https://tickets.example/theo-b/night-drive-berlin", true},
       {"Cipher Sessions", "Conne Island", "Koburger Str. 3", "Leipzig", "15", 45, "", false}},
      CoverDesign{{10, 10, 40}, {90, 40, 160}, {255, 210, 120}, CoverMotif::kRings}));
  // cast.nova's concerts fall 12 days ago, in 28 days and in 60 days.
  return Tours(
      batch, uploader, now, cast.nova,
      {{"Golden Hour Open Air", "Stadtpark", "Saarlandstraße 71", "Hamburg", "32", -12, "", false},
       {"Paper Planets Live", "Tempodrom", "Möckernstraße 10", "Berlin", "39", 28,
        "https://tickets.example/nova-reyes/paper-planets-berlin", true},
       {"Velvet Nights", "Gloria", "Apostelnkloster 1", "Köln", "29", 60, "", false}},
      CoverDesign{{255, 170, 60}, {200, 60, 90}, {255, 240, 200}, CoverMotif::kSun});
}

struct DemoBooking {
  // A reference: the booking list must not outlive the cast it points into.
  const std::string& sender;
  std::string location;
  std::string date;
  std::string type;
  std::string phone;
  std::string email;
  std::string info;
  bool accepted = false;  // accepted requests lose the sender's copy
  // How long before `now` the request was sent.
  int hours_ago = 0;
};

// Nova's inbox: each request as the profile's booking dialog sends it, then decided or not.
Status Bookings(DemoBatch& batch, Timestamp now, const DemoProfilesCast& cast) {
  // One open and one accepted request; the second sender is cast.others[1], which the check in
  // SeedDemoArtistPages makes sure exists.
  const std::vector<DemoBooking> bookings = {
      {cast.listener, "Lena's garden party, Potsdam", "2027-06-12", "Private party",
       "+49 151 2345678", "listener@demo.lyravine", "An acoustic set of about 45 minutes.", false,
       5},
      {cast.others[1], "Kulturhaus Leipzig", "2027-04-03", "Festival", "+49 160 9876543",
       "jonas@demo.lyravine", "", true, 50},
  };
  for (const DemoBooking& booking : bookings) {
    const std::string id = GenerateUuidV4();
    // 5 hours ago gives now minus 18 000 000 000 microseconds; 50 hours ago is just over two days
    // earlier.
    const Timestamp sent{now.micros - booking.hours_ago * kHourMicros};
    Map request{{"bookingID", id},
                {"senderUID", booking.sender},
                {"artistUID", cast.nova},
                {"location", booking.location},
                {"date", booking.date},
                {"type", booking.type},
                {"phone", booking.phone},
                {"email", booking.email},
                {"additionalInfo", booking.info},
                {"timestamp", sent}};
    // An accepted request is marked with accepted = 1 and gets only the artist's copy; an open one
    // is also set under the sender's sent_booking_requests.
    if (booking.accepted) {
      request["accepted"] = int64_t{1};
    } else {
      LV_RETURN_IF_ERROR(
          batch.Set("users/" + booking.sender + "/sent_booking_requests/" + id, request));
    }
    // request is moved only here, after the sender's copy, if any, has been set from it.
    LV_RETURN_IF_ERROR(
        batch.Set("users/" + cast.nova + "/received_booking_requests/" + id, std::move(request)));
    // Both requests notify the artist, dated at the time they were sent.
    LV_RETURN_IF_ERROR(batch.Notify({.to_uid = cast.nova,
                                     .sender_uid = booking.sender,
                                     .tag = kBookingTag,
                                     .artist_id = cast.nova,
                                     .date = sent}));
  }
  return Status::Ok();
}

struct DemoMerch {
  std::string title;
  std::string description;
  std::string price;  // empty: no price shown
  std::string category;
  std::string shop_path;
  int64_t views = 0;
  CoverDesign picture;
};

Status Merch(DemoBatch& batch, Uploader& uploader, Timestamp now, const DemoProfilesCast& cast) {
  // Five items for cast.nova, each with its own picture design; the sticker pack has an empty
  // price.
  const std::vector<DemoMerch> items = {
      {"Golden Hour Tee",
       "Heavy cotton, sunset print on the back.",
       "25",
       "T-Shirt",
       "golden-hour-tee",
       42,
       {{255, 170, 60}, {200, 60, 90}, {255, 240, 200}, CoverMotif::kSun}},
      {"Velvet Static Hoodie",
       "Brushed fleece with the Velvet Static waves.",
       "49",
       "Hoodie",
       "velvet-hoodie",
       17,
       {{40, 10, 60}, {220, 40, 160}, {80, 230, 255}, CoverMotif::kStripes}},
      {"Paper Planets Cap",
       "Embroidered planets, one size.",
       "22",
       "Cap",
       "planets-cap",
       8,
       {{90, 200, 230}, {30, 60, 140}, {250, 250, 250}, CoverMotif::kDots}},
      {"Sticker Pack",
       "Five stickers of the Seasons artwork.",
       "",
       "Accessory",
       "stickers",
       3,
       {{60, 60, 64}, {190, 90, 60}, {120, 220, 150}, CoverMotif::kDots}},
      {"Signed Tour Poster",
       "A2, signed after the Berlin show.",
       "15",
       "All",
       "tour-poster",
       0,
       {{20, 40, 70}, {200, 150, 90}, {255, 230, 170}, CoverMotif::kRings}},
  };
  // Incremented before use, so the first item is dated one day before now and the fifth five days
  // before.
  int64_t age = 0;
  for (const DemoMerch& item : items) {
    const std::string id = GenerateUuidV4();
    // The picture goes under merchImages/{id} as cast.nova's upload, before its document goes to
    // the batch.
    LV_ASSIGN_OR_RETURN(std::string picture,
                        uploader.Picture(cast.nova, "merchImages/" + id, item.picture));
    LV_RETURN_IF_ERROR(
        batch.Set("users/" + cast.nova + "/merch/" + id,
                  Map{{"id", id},
                      {"title", item.title},
                      {"description", item.description},
                      {"imageURL", picture},
                      {"price", item.price},
                      {"orderLink", "https://shop.novareyes.example/" + item.shop_path},
                      {"category", item.category},
                      {"uid", cast.nova},
                      {"date", Timestamp{now.micros - ++age * kDayMicros}},
                      {"merchClicks", item.views}}));
  }
  return Status::Ok();
}

}  // namespace

Status SeedDemoArtistPages(docs::Database& database, files::ObjectStore& objects, Clock& clock,
                           const DemoProfilesCast& cast) {
  // Bookings reads cast.others[1], so fewer than two other listeners stop the seed before any
  // upload or write.
  if (cast.others.size() < 2)
    return FailedPrecondition("the profile demo needs two more listeners");
  // One clock reading for every date, so all of them are relative to the same instant.
  const Timestamp now = clock.Now();
  Uploader uploader{objects, cast.public_url};
  DemoBatch batch;
  // The steps run in this order, and the first failure returns before batch.Commit is reached;
  // pictures uploaded by earlier steps stay stored.
  LV_RETURN_IF_ERROR(PinsAndLinks(batch, database, cast));
  LV_RETURN_IF_ERROR(AllTours(batch, uploader, now, cast));
  LV_RETURN_IF_ERROR(Bookings(batch, now, cast));
  LV_RETURN_IF_ERROR(Merch(batch, uploader, now, cast));
  // Everything the steps handed to the batch is committed together here, at the end.
  return batch.Commit(database);
}

}  // namespace lyravine::profiles
