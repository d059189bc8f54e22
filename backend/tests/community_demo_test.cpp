// The community demo, read and used through the real access rules as the demo listener and as
// Theo B would: people in every category, likes waiting for the listener, a match with an unread
// conversation, and beats with likes and requests.
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <set>
#include <sstream>
#include <string_view>

#include "command_output.h"
#include "server_fixture.h"

namespace lyravine::testing {
namespace {

using nlohmann::json;
// Each name is both a collection under communities/ and the value a profile's communityRole must
// hold; the first test walks them in this order.
constexpr const char* kCategories[] = {"singers",  "producers", "engineers",
                                       "managers", "writers",   "instrumentalists"};

// The request target of a download address, which names the default public address.
std::string TargetOf(const std::string& address) {
  const std::string base = "http://127.0.0.1:8787/files/v1/o/";
  EXPECT_TRUE(address.starts_with(base)) << address;
  // The base's length minus the length of its /files/v1/o/ tail is where that tail starts, so the
  // result is the path from /files/v1/o/ on: the base followed by abc gives /files/v1/o/abc, which
  // the client then sends to the test server's own port.
  return address.substr(base.size() - std::string("/files/v1/o/").size());
}

// A document path from its segments, joined with "/".
std::string PathOf(std::initializer_list<std::string_view> segments) {
  std::string path;
  // Segments are copied as they are, so one may itself hold slashes, as the beats/user_likes/users
  // segment does; {"a", "b", "c"} gives a/b/c and an empty list gives an empty string.
  for (std::string_view segment : segments) {
    if (!path.empty()) path += '/';
    path += segment;
  }
  return path;
}

std::string Id(const json& document) {
  const std::string path = document["path"];
  // The id is the part after the last slash; for a path with no slash rfind returns npos, and npos
  // plus one wraps to zero, so the whole path comes back.
  return path.substr(path.rfind('/') + 1);
}

class CommunityDemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The demo data is seeded into the temporary directory before any server opens it, and the
    // seed command prints one JSON object per line.
    const CommandOutput seeded =
        RunForOutput(kServerBinary, {"seed", "--demo", "--data", data_.path().string()});
    ASSERT_EQ(seeded.exit_code, 0);
    std::istringstream lines(seeded.out);
    for (std::string line; std::getline(lines, line);) {
      // Every output line must be JSON, since parse throws otherwise; only lines carrying an
      // account key are kept, indexed by email, so that SignIn can find the password and uid.
      const json entry = json::parse(line);
      if (entry.contains("account")) accounts_[entry["email"]] = entry;
    }
    // The server starts only after seeding, on the same directory, and the client talks to
    // whatever port it reports.
    server_ = std::make_unique<ServerProcess>(kServerBinary, data_.path());
    client_ = std::make_unique<HttpClient>(server_->port());
    // Both demo accounts sign in once per test, so every request below passes through the access
    // rules as one of them.
    listener_ = SignIn("listener@demo.lyravine");
    theo_ = SignIn("artist2@demo.lyravine");
  }

  Headers SignIn(const std::string& email) {
    // at throws for an email the seed did not print, so only seeded accounts can sign in; the uid
    // is stored for the tests and for LikeAndMatch.
    const json& account = accounts_.at(email);
    uids_[email] = account["uid"];
    HttpResponse session =
        client_->Post("/auth/v1/signIn",
                      json{{"email", account["email"]}, {"password", account["password"]}}.dump());
    EXPECT_EQ(session.status, 200) << session.body;
    // The result is a ready Authorization header that carries the session's idToken as a bearer
    // token.
    return {{"Authorization", "Bearer " + session.Json()["idToken"].get<std::string>()}};
  }
  // The document's fields, or null when it does not exist.
  json Fields(const std::string& path, const Headers& auth) {
    HttpResponse answer = client_->Get("/v1/documents/" + path, auth);
    EXPECT_EQ(answer.status, 200) << path << ": " << answer.body;
    const json document = answer.Json();
    // A missing document still answers 200, with exists false or absent, which this maps to a JSON
    // null; callers therefore test is_null rather than the status.
    return document.value("exists", false) ? document["fields"] : json();
  }
  json List(const std::string& collection, const Headers& auth) {
    HttpResponse answer = client_->Get("/v1/documents/" + collection, auth);
    EXPECT_EQ(answer.status, 200) << collection << ": " << answer.body;
    // Each entry of the returned documents array carries a path, whose last segment Id reads, and
    // a fields object.
    return answer.Json()["documents"];
  }
  int Commit(const json& writes, const Headers& auth) {
    // Only the status is returned, because the tests check whether the rules accept the batch
    // (200) or refuse it (403).
    return client_->Post("/v1/commit", json{{"writes", writes}}.dump(), auth).status;
  }
  // The four match records a mutual like in `category` writes, with the listener's like.
  json LikeAndMatch(const std::string& category, const std::string& other) {
    // The listener's uid comes from uids_, which SetUp filled when it signed the listener in.
    const std::string me = uids_["listener@demo.lyravine"];
    // Each match record names the other side's uid, together with the category and one fixed
    // microsecond timestamp that every record shares.
    const auto match = [&](const std::string& uid) -> json {
      return json{{"matchDate", {{"$timestamp", 1'797'422'400'000'000}}},
                  {"uid", uid},
                  {"category", category}};
    };
    const std::string base = "communities/" + category + "/users/";
    // All five writes go in one commit, so the rules judge the like and every copy of the match
    // together; the first test shows them accepted when `other` has liked the listener and refused
    // when `other` passed.
    return json::array({{{"set", base + me + "/swipes/" + other}, {"fields", {{"liked", true}}}},
                        {{"set", base + me + "/matches/" + other}, {"fields", match(other)}},
                        {{"set", base + other + "/matches/" + me}, {"fields", match(me)}},
                        {{"set", "users/" + me + "/matches/" + other}, {"fields", match(other)}},
                        {{"set", "users/" + other + "/matches/" + me}, {"fields", match(me)}}});
  }

  // Temporary data directory that the seed fills and the server serves.
  TempDir data_;
  std::map<std::string, json> accounts_;
  std::map<std::string, std::string> uids_;
  // server_ is declared before client_, so the client is destroyed first when the fixture ends.
  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<HttpClient> client_;
  // Authorization headers for the demo listener and for the artist2 demo account.
  Headers listener_;
  Headers theo_;
};

// Every category must list at least two profiles, each consistent with its user record and with a
// picture that downloads; the swipes other people made on the listener that the listener has not
// answered yet are split into likes and passes.
TEST_F(CommunityDemoTest, PeopleInEveryCategoryAndLikesWaitingForTheListener) {
  const std::string me = uids_["listener@demo.lyravine"];
  std::set<std::string> people;
  std::vector<std::pair<std::string, std::string>> liked_me;  // category, uid
  std::vector<std::pair<std::string, std::string>> passed_me;
  for (const char* category : kCategories) {
    SCOPED_TRACE(category);
    const json profiles = List(std::string("communities/") + category + "/users", listener_);
    EXPECT_GE(profiles.size(), 2u);
    std::set<std::string> judged;
    // The ids of the listener's own swipe documents in this category are the uids the listener has
    // already judged.
    for (const json& swipe :
         List(std::string("communities/") + category + "/users/" + me + "/swipes", listener_)) {
      judged.insert(Id(swipe));
    }
    for (const json& profile : profiles) {
      const json& fields = profile["fields"];
      const std::string uid = Id(profile);
      EXPECT_EQ(fields["uid"], uid);
      EXPECT_EQ(fields["communityRole"], category);
      EXPECT_FALSE(fields["genres"].empty());
      const json user = Fields("users/" + uid, listener_);
      ASSERT_FALSE(user.is_null()) << uid;
      // value with an empty-array default makes a missing genres field fail this check as well.
      EXPECT_FALSE(user.value("genres", json::array()).empty()) << "no genres for " << uid;
      // The picture is fetched without any auth header, through the path part of its download URL.
      HttpResponse picture = client_->Get(TargetOf(fields["profileImageURL"]));
      ASSERT_EQ(picture.status, 200);
      EXPECT_TRUE(picture.body.starts_with("\xff\xd8"));
      // The listener has a profile in the list too, and it is neither counted nor checked for
      // swipes.
      if (uid == me) continue;
      people.insert(uid);
      const json swipe =
          Fields(PathOf({"communities", category, "users", uid, "swipes", me}), listener_);
      // A person with no swipe on the listener, or one the listener already answered, is skipped;
      // the rest go to liked_me when liked is true and to passed_me otherwise.
      if (swipe.is_null() || judged.contains(uid)) continue;
      (swipe["liked"] == true ? liked_me : passed_me).emplace_back(category, uid);
    }
  }
  // people is a set, so someone with profiles in several categories counts once.
  EXPECT_GE(people.size(), 12u);
  ASSERT_GE(liked_me.size(), 3u);
  ASSERT_GE(passed_me.size(), 1u);
  // A right swipe by the listener matches at once; on a pass the match is refused.
  const auto& [liked_category, liker] = liked_me.front();
  EXPECT_EQ(Commit(LikeAndMatch(liked_category, liker), listener_), 200);
  const auto& [passed_category, passer] = passed_me.front();
  // Only the first entry of each list is used, and that order follows kCategories and then the
  // listing order.
  EXPECT_EQ(Commit(LikeAndMatch(passed_category, passer), listener_), 403);
}

// The demo listener has exactly one match, a producer, and the conversation lives in two mirrored
// chat records whose messages must agree field by field.
TEST_F(CommunityDemoTest, TheListenersMatchHasAnUnreadConversation) {
  const std::string me = uids_["listener@demo.lyravine"];
  const json matches = List("users/" + me + "/matches", listener_);
  ASSERT_EQ(matches.size(), 1u);
  const std::string producer = Id(matches[0]);
  EXPECT_EQ(matches[0]["fields"]["category"], "producers");
  EXPECT_EQ(matches[0]["fields"]["uid"], producer);
  EXPECT_FALSE(Fields("communities/producers/users/" + producer, listener_).is_null());

  const json mine = Fields("users/" + me + "/chats/" + producer, listener_);
  // The producer's side of the chat is read with the listener's session, so the rules must let the
  // listener read both copies.
  const json theirs = Fields("users/" + producer + "/chats/" + me, listener_);
  ASSERT_FALSE(mine.is_null());
  ASSERT_FALSE(theirs.is_null());
  EXPECT_EQ(mine["hasSeen"], false);
  // EXPECT_NE against false lets the producer's hasSeen be true or absent; only the listener's
  // side must be unread.
  EXPECT_NE(theirs["hasSeen"], false);
  const json my_copy = List("users/" + me + "/chats/" + producer + "/chat", listener_);
  const json their_copy = List("users/" + producer + "/chats/" + me + "/chat", listener_);
  ASSERT_GE(my_copy.size(), 3u);
  ASSERT_EQ(my_copy.size(), their_copy.size());
  // Copies are compared by index, so both listings must come back in the same order.
  for (std::size_t i = 0; i < my_copy.size(); ++i) {
    EXPECT_EQ(my_copy[i]["fields"], their_copy[i]["fields"]);
  }
  std::map<int64_t, json> by_time;
  std::set<std::string> senders;
  for (const json& message : my_copy) {
    EXPECT_EQ(message["fields"]["id"], Id(message));
    senders.insert(message["fields"]["senderID"].get<std::string>());
    // Messages are keyed by timestamp, so the map orders them by time; the size check below fails
    // if two share a timestamp, which would leave the newest ambiguous.
    by_time[message["fields"]["timestamp"]["$timestamp"].get<int64_t>()] = message["fields"];
  }
  EXPECT_EQ(senders, (std::set<std::string>{me, producer}));
  ASSERT_EQ(by_time.size(), my_copy.size());
  // The last entry is the newest message; it must be the producer's, which is why the listener's
  // side is unread, and both chat records summarise it.
  const json& last = by_time.rbegin()->second;
  EXPECT_EQ(last["senderID"], producer);
  EXPECT_EQ(mine["lastMessage"], last["message"]);
  EXPECT_EQ(mine["lastMessageDate"], last["timestamp"]);
  EXPECT_EQ(theirs["lastMessage"], last["message"]);
}

TEST_F(CommunityDemoTest, BeatsWithLikesAndRequestsForTheoFromGoldMembers) {
  const std::string me = uids_["listener@demo.lyravine"];
  const std::string theo = uids_["artist2@demo.lyravine"];
  // The listener must not be a gold member, and a missing flag counts as not gold.
  EXPECT_NE(Fields("users/" + me, listener_).value("isGoldMember", false), true);

  // beats/beats/beats holds one copy of every beat; each genre a beat has also holds a copy under
  // beats/<genre>/beats with exactly the same fields.
  const json central = List("beats/beats/beats", listener_);
  ASSERT_GE(central.size(), 6u);
  std::set<std::string> genres;
  std::set<std::string> producers;
  for (const json& beat : central) {
    const json& fields = beat["fields"];
    const std::string id = Id(beat);
    SCOPED_TRACE(fields["title"].dump());
    EXPECT_EQ(fields["beatID"], id);
    producers.insert(fields["uid"].get<std::string>());
    for (const json& genre : fields["genres"]) {
      genres.insert(genre.get<std::string>());
      EXPECT_EQ(Fields("beats/" + genre.get<std::string>() + "/beats/" + id, listener_), fields);
    }
    // Audio and cover are downloaded without auth through the path of their URLs, and the first
    // bytes of each body show which kind of file came back.
    HttpResponse audio = client_->Get(TargetOf(fields["beatURL"]));
    ASSERT_EQ(audio.status, 200);
    EXPECT_TRUE(audio.body.starts_with("RIFF"));
    HttpResponse cover = client_->Get(TargetOf(fields["coverURL"]));
    ASSERT_EQ(cover.status, 200);
    EXPECT_TRUE(cover.body.starts_with("\xff\xd8"));
    // A missing likes field is read as no likes; every beat the listener likes must also appear in
    // the listener's user_likes collection.
    for (const json& liker : fields.value("likes", json::array())) {
      if (liker == me) {
        EXPECT_FALSE(
            Fields(PathOf({"beats/user_likes/users", me, "beats", id}), listener_).is_null());
      }
    }
  }
  EXPECT_GE(genres.size(), 5u);
  EXPECT_GE(producers.size(), 3u);
  // The producers counted must include the artist2 account, whose uploads are read below.
  EXPECT_TRUE(producers.contains(theo));
  EXPECT_GE(List("beats/user_likes/users/" + me + "/beats", listener_).size(), 1u);

  std::size_t requests = 0;
  // Theo's own beats and their requests are read with Theo's session rather than the listener's.
  const json theos = List("beats/user_beats/users/" + theo + "/beats", theo_);
  ASSERT_GE(theos.size(), 2u);
  for (const json& beat : theos) {
    EXPECT_EQ(beat["fields"]["producer"], "Theo B");
    for (const json& request :
         List("beats/user_beats/users/" + theo + "/beats/" + Id(beat) + "/requests", theo_)) {
      ++requests;
      const json& fields = request["fields"];
      const std::string sender = fields["senderUID"];
      // A request's document id is its sender's uid, so each sender has at most one request per
      // beat.
      EXPECT_EQ(Id(request), sender);
      EXPECT_EQ(fields["beatID"], Id(beat));
      EXPECT_EQ(fields["producerID"], theo);
      const json user = Fields("users/" + sender, theo_);
      // Each sender's user record, read with Theo's session, must mark a gold member, and the name
      // in the request must match that record.
      EXPECT_EQ(user["isGoldMember"], true) << sender;
      EXPECT_EQ(user["name"], fields["name"]);
      EXPECT_NE(fields["email"].get<std::string>().find('@'), std::string::npos);
    }
  }
  // Requests are counted over all of Theo's beats together, so two on a single beat also pass.
  EXPECT_GE(requests, 2u);
}

}  // namespace
}  // namespace lyravine::testing
