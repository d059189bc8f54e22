// The profile pages' demo data, read with service rights straight from the seeded store: every
// playlist and booking notification has the record that caused it, and the artist pages hold
// what their views need.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "command_output.h"
#include "server_fixture.h"

namespace lyravine::testing {
namespace {

using nlohmann::json;

// Seeds one data directory for the whole suite and reads documents from it through the server
// binary's offline docs command, never starting a server.
class DemoProfilesTest : public ::testing::Test {
 protected:
  // Runs once before all tests; the tests only read, so they share one seeded store and the
  // email-to-uid map built from the seed output.
  static void SetUpTestSuite() {
    data_ = new TempDir();
    const CommandOutput seeded =
        RunForOutput(kServerBinary, {"seed", "--demo", "--data", data_->path().string()});
    ASSERT_EQ(seeded.exit_code, 0);
    std::istringstream lines(seeded.out);
    for (std::string line; std::getline(lines, line);) {
      const json entry = json::parse(line);
      if (entry.contains("account")) uids_[entry["email"]] = entry["uid"];
    }
  }
  // Frees the directory allocated in SetUpTestSuite and clears the pointer.
  static void TearDownTestSuite() {
    delete data_;
    data_ = nullptr;
  }

  // Builds the command as docs, the given arguments, then --data with the suite directory; a
  // non-zero exit is reported with the last argument and stdout is still parsed.
  static json Docs(const std::vector<std::string>& args) {
    std::vector<std::string> command = {"docs"};
    command.insert(command.end(), args.begin(), args.end());
    command.insert(command.end(), {"--data", data_->path().string()});
    const CommandOutput output = RunForOutput(kServerBinary, command);
    EXPECT_EQ(output.exit_code, 0) << args.back();
    return json::parse(output.out);
  }
  static json Get(const std::string& path) { return Docs({"get", path}); }
  static json List(const std::string& collection) {
    // The query is a JSON object naming only the collection, so every document in it comes back.
    return Docs({"query", json{{"collection", collection}}.dump()})["documents"];
  }
  // at throws std::out_of_range for an email the seed did not report.
  static std::string Uid(const std::string& email) { return uids_.at(email); }

  static TempDir* data_;
  static std::map<std::string, std::string> uids_;
};

TempDir* DemoProfilesTest::data_ = nullptr;
std::map<std::string, std::string> DemoProfilesTest::uids_;

TEST_F(DemoProfilesTest, EveryPlaylistNotificationHasItsAdditionInBothCopies) {
  int notifications = 0;
  for (const char* email : {"artist1@demo.lyravine", "artist2@demo.lyravine"}) {
    const std::string artist = Uid(email);
    // Lists the documents under each artist's notifications/2/2 path; each notification names a
    // song and a sender.
    for (const json& notification : List("users/" + artist + "/notifications/2/2")) {
      ++notifications;
      const json& fields = notification["fields"];
      const std::string song = fields["songID"];
      // The addition record sits under the artist's song, keyed by the sender's uid.
      std::string added_path = "users/" + artist;
      added_path.append("/songs/").append(song).append("/playlists_from/");
      added_path += fields["senderUID"].get<std::string>();
      const json added = Get(added_path);
      ASSERT_TRUE(added["exists"]) << song;
      ASSERT_FALSE(added["fields"]["playlistID"].empty());
      // Every playlist named in the addition must hold the song both in its top-level record and
      // in its owner's copy.
      for (const std::string playlist : added["fields"]["playlistID"]) {
        const json top = Get("playlists/" + playlist)["fields"];
        const json& songs = top["songs"];
        EXPECT_NE(std::find(songs.begin(), songs.end(), song), songs.end()) << playlist;
        const json own =
            Get("users/" + top["ownerUID"].get<std::string>() + "/playlists/" + playlist);
        EXPECT_EQ(own["fields"]["songs"], songs) << playlist;
      }
    }
  }
  // The sum over both artists must reach 5, so the loops cannot pass vacuously on empty lists.
  EXPECT_GE(notifications, 5);
}

TEST_F(DemoProfilesTest, BookingNotificationsMatchTheInboxAndAcceptedRequestsLeftTheSender) {
  const std::string nova = Uid("artist1@demo.lyravine");
  std::multiset<std::string> senders;
  int open = 0;
  for (const json& request : List("users/" + nova + "/received_booking_requests")) {
    const json& fields = request["fields"];
    const std::string sender = fields["senderUID"];
    senders.insert(sender);
    // A request counts as accepted only when the field is present and equals 1.
    const bool accepted = fields.contains("accepted") && fields["accepted"] == 1;
    open += accepted ? 0 : 1;
    const json sent =
        Get("users/" + sender + "/sent_booking_requests/" + fields["bookingID"].get<std::string>());
    // The sender's copy of the request must exist while it is open and be gone once accepted.
    EXPECT_EQ(sent["exists"], !accepted) << sender;
  }
  // A multiset, so this counts requests, not distinct senders: there must be exactly two.
  EXPECT_EQ(senders.size(), 2u);
  EXPECT_EQ(open, 1);
  std::multiset<std::string> notified;
  for (const json& notification : List("users/" + nova + "/notifications/6/6")) {
    notified.insert(notification["fields"]["senderUID"].get<std::string>());
  }
  // The notifications under notifications/6/6 must name the same senders with the same
  // multiplicity, one per received request.
  EXPECT_EQ(notified, senders);
  EXPECT_EQ(Get("users/" + nova)["fields"]["allowsBookingRequests"], true);
}

TEST_F(DemoProfilesTest, ArtistPagesHoldPinsLinksToursAndMerch) {
  const std::string theo = Uid("artist2@demo.lyravine");
  const std::string nova = Uid("artist1@demo.lyravine");
  const json theo_record = Get("users/" + theo)["fields"];
  const json& pins = theo_record["pinnedSongs"];
  // At most three pins, with no pin repeated.
  ASSERT_LE(pins.size(), 3u);
  EXPECT_EQ(std::set<std::string>(pins.begin(), pins.end()).size(), pins.size());
  int locked = 0;
  for (const std::string pin : pins) {
    const json song = Get("songs/" + pin)["fields"];
    EXPECT_EQ(song["artistID"], theo);
    // A pinned pre-release must release later than it was added, compared by its $timestamp
    // values; exactly one pin may be such a song.
    if (song.contains("preRelease") && song["preRelease"] == true) {
      ++locked;
      EXPECT_GT(song["finaleReleaseDate"]["$timestamp"].get<int64_t>(),
                song["date_added"]["$timestamp"].get<int64_t>());
    }
  }
  EXPECT_EQ(locked, 1);
  EXPECT_TRUE(theo_record["payPalLink"].get<std::string>().starts_with("https://"));
  const json nova_record = Get("users/" + nova)["fields"];
  // One artist links a PayPal page and the other has no such field but is Stripe-onboarded.
  EXPECT_FALSE(nova_record.contains("payPalLink"));
  EXPECT_EQ(nova_record["isStripeOnboarded"], true);
  for (const char* link : {"instagramName", "tiktokName", "youtubeLink", "website"}) {
    EXPECT_TRUE(nova_record[link].get<std::string>().starts_with("https://")) << link;
  }

  // Each artist has exactly three tours, only one of them with a non-empty flyer address.
  for (const std::string& artist : {theo, nova}) {
    const json tours = List("users/" + artist + "/tours");
    EXPECT_EQ(tours.size(), 3u);
    const auto with_flyer = std::count_if(tours.begin(), tours.end(), [](const json& tour) {
      return !tour["fields"]["flyerURL"].get<std::string>().empty();
    });
    EXPECT_EQ(with_flyer, 1);
  }

  std::set<std::string> categories;
  int without_price = 0;
  for (const json& item : List("users/" + nova + "/merch")) {
    const json& fields = item["fields"];
    EXPECT_TRUE(fields["orderLink"].get<std::string>().starts_with("https://"));
    EXPECT_TRUE(fields["imageURL"].get<std::string>().find("merchImages") != std::string::npos);
    categories.insert(fields["category"].get<std::string>());
    // Counts items whose price string is empty; exactly one is expected.
    without_price += fields["price"].get<std::string>().empty() ? 1 : 0;
  }
  // At least four distinct categories across the merch items, one of them All.
  EXPECT_GE(categories.size(), 4u);
  EXPECT_TRUE(categories.contains("All"));
  EXPECT_EQ(without_price, 1);
}

}  // namespace
}  // namespace lyravine::testing
