/*
 * Checks how the service reacts to writes in the songs and playlists collections. Released songs
 * get preRelease false added, and songs already marked pre-release keep true. Playlists gain
 * derived fields: lowered name, covers, dominant genre with its share, score and like count. These
 * fields follow later updates to the playlist. Tests commit through ServerTest and then poll with
 * AwaitFields, since the derived fields may not be present yet when the commit answers.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "server_fixture.h"

namespace lyravine::testing {
namespace {

using nlohmann::json;

// A song copy as the upload view writes it: no preRelease.
json UploadedSong(const std::string& id, const std::string& title) {
  // title_lower is copied from title as given, so the tests pass lower-case titles for the prefix
  // search to match. Every upload has the artist "ava", the genre "Soul" and the cover "c-" plus
  // the ID.
  return {{"songID", id},    {"title", title},        {"title_lower", title}, {"artistID", "ava"},
          {"genre", "Soul"}, {"coverURL", "c-" + id}, {"streams", 0}};
}

class CatalogueTriggersTest : public ServerTest {
 protected:
  // The document's fields once `ready` holds for them, after a bounded wait; the last fields
  // read otherwise.
  json AwaitFields(const std::string& path, const std::function<bool(const json&)>& ready) {
    // Polls every 10 ms for up to 10 s. On timeout it returns the last fields read, so the
    // following expectations report what the service had written rather than an empty object.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    json fields;
    while (std::chrono::steady_clock::now() < deadline) {
      fields = GetDocument(path)["fields"];
      if (ready(fields)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return fields;
  }
};

TEST_F(CatalogueTriggersTest, UploadedSongsBecomeSearchableAndPreReleasesStayLocked) {
  json released = UploadedSong("s1", "dawn");
  json locked = UploadedSong("s2", "dusk");
  // s2 is the only song written with preRelease. s1 has none, so the service must add false to it.
  locked["preRelease"] = true;
  CommitOk(json::array({
      {{"set", "songs/s1"}, {"fields", released}},
      {{"set", "users/ava/songs/s1"}, {"fields", released}},
      {{"set", "songs/s2"}, {"fields", locked}},
      {{"set", "users/ava/songs/s2"}, {"fields", locked}},
  }));
  // Waiting for the field to be present is enough. It shows up in songs/ and in the artist's copy
  // under users/ava/songs.
  const auto marked = [](const json& fields) { return fields.contains("preRelease"); };
  for (const std::string path : {"songs/s1", "users/ava/songs/s1"}) {
    const json fields = AwaitFields(path, marked);
    EXPECT_EQ(fields["preRelease"], false) << path;
    // The title staying "dawn" shows that marking the song left its other fields in place.
    EXPECT_EQ(fields["title"], "dawn") << path;
  }
  EXPECT_EQ(AwaitFields("songs/s2", marked)["preRelease"], true);
  EXPECT_EQ(AwaitFields("users/ava/songs/s2", marked)["preRelease"], true);

  // The title search of the explore view: "d" finds the released song only.
  const json found = Query({{"collection", "songs"},
                            {"where",
                             {{{"field", "preRelease"}, {"op", "=="}, {"value", false}},
                              {{"field", "title_lower"}, {"op", ">="}, {"value", "d"}},
                              {{"field", "title_lower"}, {"op", "<="}, {"value", "d\uf8ff"}}}}});
  // "dusk" also matches the prefix "d" but is excluded by preRelease == false, so only songs/s1
  // remains.
  EXPECT_EQ(Paths(found), std::vector<std::string>{"songs/s1"});
}

TEST_F(CatalogueTriggersTest, PlaylistsCarryTheirDerivedFieldsAndFollowChanges) {
  // The playlist refers to songs by document ID. It starts with a (R&B) and c (Pop), and no
  // likedBy or likeCount is written.
  CommitOk(json::array({
      {{"set", "songs/a"}, {"fields", {{"genre", "R&B"}, {"coverURL", "ca"}}}},
      {{"set", "songs/b"}, {"fields", {{"genre", "R&B"}, {"coverURL", "cb"}}}},
      {{"set", "songs/c"}, {"fields", {{"genre", "Pop"}, {"coverURL", "cc"}}}},
      {{"set", "playlists/p"},
       {"fields",
        {{"name", "After Dark"}, {"isPublic", true}, {"songs", {"a", "c"}}, {"ownerUID", "ava"}}}},
  }));
  // likeCount was never written, so its presence shows that the derivation has run.
  json fields = AwaitFields("playlists/p", [](const json& f) { return f.contains("likeCount"); });
  EXPECT_EQ(fields["name_lower"], "after dark");
  EXPECT_EQ(fields["coverURLs"], json({"ca", "cc"}));
  EXPECT_EQ(fields["dominantGenre"], "r&b");
  // R&B and Pop tie at one song each here; the expected dominant genre is the lowered "r&b", at 1
  // of 2 = 50 percent. coverURLs follow the playlist's song order.
  EXPECT_EQ(fields["genrePercentage"], 50);
  EXPECT_EQ(fields["playlistScore"], 0);
  EXPECT_EQ(fields["likeCount"], 0);

  // A song added and a like, as the client writes them.
  CommitOk(json::array({{{"update", "playlists/p"},
                         {"transforms", {{{"field", "songs"}, {"arrayUnion", {"b"}}}}}}}));
  // Two separate commits, as the client writes them: arrayUnion appends b, then the like adds
  // "fan" to likedBy and increments likeCount.
  CommitOk(json::array({{{"update", "playlists/p"},
                         {"transforms",
                          {{{"field", "likedBy"}, {"arrayUnion", {"fan"}}},
                           {{"field", "likeCount"}, {"increment", 1}}}}}}));
  // A score of 10 for one like needs both commits applied, so one wait covers them.
  fields = AwaitFields("playlists/p", [](const json& f) { return f["playlistScore"] == 10; });
  // b's cover is appended last. R&B is now 2 of 3 songs = 66.67 percent, hence the check against
  // 66.6 rather than an exact value.
  EXPECT_EQ(fields["coverURLs"], json({"ca", "cc", "cb"}));
  EXPECT_GT(fields["genrePercentage"].get<double>(), 66.6);
  // likeCount is 1, not 2, so the service does not add to the client's increment.
  EXPECT_EQ(fields["likeCount"], 1);

  // The genre view's list of R&B playlists.
  const json listed = Query({{"collection", "playlists"},
                             {"where",
                              {{{"field", "isPublic"}, {"op", "=="}, {"value", true}},
                               {{"field", "dominantGenre"}, {"op", "=="}, {"value", "r&b"}},
                               {{"field", "genrePercentage"}, {"op", ">"}, {"value", 65}}}}});
  // At 66.67 percent, above 65, the playlist enters the genre view's R&B list.
  EXPECT_EQ(Paths(listed), std::vector<std::string>{"playlists/p"});
}

}  // namespace
}  // namespace lyravine::testing
