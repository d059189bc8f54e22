#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "server_fixture.h"

namespace lyravine::testing {
namespace {

using nlohmann::json;

class SongSavedNoticeTest : public ServerTest {
 protected:
  json SavedNotices(const std::string& artist) {
    return Query({{"collection", "users/" + artist + "/notifications/0/0"}});
  }
  // The artist's tag-0 notifications once there are `count`, or what there is after a bounded
  // wait.
  json AwaitSavedNotices(const std::string& artist, std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    json found = SavedNotices(artist);
    while (found.size() < count && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      found = SavedNotices(artist);
    }
    return found;
  }
  static json SaverRecord(const std::string& artist, const std::string& song,
                          const std::string& saver) {
    return {{"set", "users/" + artist + "/songs/" + song + "/saved_by/" + saver},
            {"fields", {{"uid", saver}}}};
  }
};

TEST_F(SongSavedNoticeTest, SomeoneElseSavingASongNotifiesTheArtistOnce) {
  // The artist's own save comes first; triggers run in commit order, so once the listener's
  // notice is there, the own save has been handled too.
  CommitOk(json::array({SaverRecord("ann", "s2", "ann")}));
  CommitOk(json::array({SaverRecord("ann", "s1", "bob")}));
  // Saving again changes the record; only its creation is news.
  CommitOk(json::array({SaverRecord("ann", "s1", "bob")}));
  CommitOk(json::array({SaverRecord("cid", "s9", "bob")}));
  ASSERT_EQ(AwaitSavedNotices("cid", 1).size(), 1u);

  const json notices = SavedNotices("ann");
  ASSERT_EQ(notices.size(), 1u) << notices.dump();
  const json& fields = notices[0]["fields"];
  EXPECT_EQ(fields["senderUID"], "bob");
  EXPECT_EQ(fields["songID"], "s1");
  EXPECT_EQ(fields["artistID"], "ann");
  EXPECT_EQ(fields["tag"], 0);
  EXPECT_EQ(fields["hasSeen"], false);
  EXPECT_TRUE(fields.contains("date"));
  const std::string path = notices[0]["path"];
  EXPECT_EQ(fields["id"], path.substr(path.rfind('/') + 1));
  EXPECT_EQ(GetDocument("users/ann/notifications/0")["fields"], json::object());
}

}  // namespace
}  // namespace lyravine::testing
