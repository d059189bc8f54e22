// The party voice relay against the real server: who gets in, what reaches whom, and when the
// relay ends a connection.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <thread>

#include "voice_fixture.h"
#include "ws_client.h"

namespace lyravine::testing {
namespace {

using nlohmann::json;

// Parties of the refusal table: p1 is open; the others each lack one thing.
std::vector<VoiceTest::Party> RefusalParties() {
  // p1 admits host and fan as speakers. p2 is hosted by "fan" and has no participant records, so
  // p1's host is a stranger there. The expired party's voice token ran out 60 seconds before the
  // start.
  return {{.id = "p1", .speakers = {{"host", true}, {"fan", true}}},
          {.id = "p2", .host = "fan"},
          {.id = "expired", .expires_in_seconds = -60},
          {.id = "soon", .status = "scheduled"},
          {.id = "over", .status = "ended"},
          {.id = "closed", .voice_enabled = false}};
}

// One row of the refusal table: what the client sends after connecting, and the close code and
// reason the relay must answer with.
struct RefusalCase {
  const char* name;
  // What the client sends after connecting; `test` gives tokens.
  std::function<void(VoiceTest& test, VoiceClient& client)> send;
  int code;
  std::string reason;
};

json Auth(const std::string& token) { return {{"type", "auth"}, {"token", token}}; }
json JoinMessage(const std::string& party, const std::string& token) {
  return {{"type", "join"}, {"partyId", party}, {"token", token}};
}

class VoiceRelayTest : public VoiceTest {
 public:
  // Joins as `uid` and sends `frames` audio frames as fast as the socket takes them.
  void JoinAndSend(VoiceClient& client, const std::string& uid, int frames,
                   std::size_t bytes = 640) {
    client.Join(IdToken(uid), "p1", tokens_["p1"]);
    for (int i = 0; i < frames; ++i) client.SendAudio(std::string(bytes, '\x01'));
  }
};

// Every case shares one server but opens its own connection, so a refused connection never affects
// the next case.
TEST_F(VoiceRelayTest, RefusedConnectionsCloseWithTheirReason) {
  Start({"host", "fan", "stranger"}, RefusalParties());
  const RefusalCase cases[] = {
      {"join without an ID token",
       [](VoiceTest& t, VoiceClient& c) { c.SendJson(JoinMessage("p1", t.tokens_["p1"])); },
       kPolicy, "unauthenticated"},
      {"auth without a token",
       [](VoiceTest&, VoiceClient& c) {
         // The auth message is present, but its token is null instead of a string.
         c.SendJson({{"type", "auth"}, {"token", nullptr}});
       },
       kPolicy, "unauthenticated"},
      {"bad ID token", [](VoiceTest&, VoiceClient& c) { c.SendJson(Auth("not.a.token")); }, kPolicy,
       "auth/invalid-id-token"},
      {"expired ID token",
       [](VoiceTest& t, VoiceClient& c) { c.SendJson(Auth(t.IdToken("fan", -10))); }, kPolicy,
       "auth/user-token-expired"},
      {"bad voice token",
       [](VoiceTest& t, VoiceClient& c) {
         // The ID token is valid; only the voice token is one the party was never given.
         c.SendJson(Auth(t.IdToken("fan")));
         c.SendJson(JoinMessage("p1", "guessed"));
       },
       kPolicy, "voice/invalid-token"},
      {"another party's token",
       [](VoiceTest& t, VoiceClient& c) {
         c.SendJson(Auth(t.IdToken("fan")));
         // p2's real voice token is refused for p1, so a token must belong to the party being
         // joined.
         c.SendJson(JoinMessage("p1", t.tokens_["p2"]));
       },
       kPolicy, "voice/invalid-token"},
      {"expired voice token",
       [](VoiceTest& t, VoiceClient& c) {
         c.SendJson(Auth(t.IdToken("host")));
         c.SendJson(JoinMessage("expired", t.tokens_["expired"]));
       },
       kPolicy, "voice/token-expired"},
      {"party not started",
       [](VoiceTest& t, VoiceClient& c) {
         c.SendJson(Auth(t.IdToken("host")));
         c.SendJson(JoinMessage("soon", t.tokens_["soon"]));
       },
       kPolicy, "voice/party-not-live"},
      {"party ended",
       [](VoiceTest& t, VoiceClient& c) {
         c.SendJson(Auth(t.IdToken("host")));
         c.SendJson(JoinMessage("over", t.tokens_["over"]));
       },
       kPolicy, "voice/party-not-live"},
      {"unknown party",
       [](VoiceTest& t, VoiceClient& c) {
         c.SendJson(Auth(t.IdToken("host")));
         // The reason names the missing party even though the voice token is a real one.
         c.SendJson(JoinMessage("nowhere", t.tokens_["p1"]));
       },
       kPolicy, "voice/party-not-found"},
      {"voice closed",
       [](VoiceTest& t, VoiceClient& c) {
         c.SendJson(Auth(t.IdToken("host")));
         c.SendJson(JoinMessage("closed", t.tokens_["closed"]));
       },
       kPolicy, "voice/voice-closed"},
      {"not admitted",
       [](VoiceTest& t, VoiceClient& c) {
         c.SendJson(Auth(t.IdToken("stranger")));
         c.SendJson(JoinMessage("p1", t.tokens_["p1"]));
       },
       kPolicy, "voice/not-admitted"},
      {"a participant of another party",
       [](VoiceTest& t, VoiceClient& c) {
         c.SendJson(Auth(t.IdToken("host")));
         c.SendJson(JoinMessage("p2", t.tokens_["p2"]));
       },
       kPolicy, "voice/not-admitted"},
      {"party id with a slash",
       [](VoiceTest& t, VoiceClient& c) {
         c.SendJson(Auth(t.IdToken("host")));
         // A slash in the party id is refused as a bad message instead of being read as a path
         // below p1.
         c.SendJson(JoinMessage("p1/participants", t.tokens_["p1"]));
       },
       kPolicy, "voice/bad-message"},
      {"not JSON", [](VoiceTest&, VoiceClient& c) { c.SendJson("hello"); }, kPolicy,
       "voice/bad-message"},
      {"audio before joining",
       [](VoiceTest& t, VoiceClient& c) {
         c.SendJson(Auth(t.IdToken("fan")));
         c.SendAudio(std::string(640, '\0'));
       },
       kPolicy, "voice/not-joined"},
      {"oversized frame",
       [](VoiceTest& t, VoiceClient& c) {
         // 1922 bytes is sent after a successful join, so the refusal comes from the frame's size
         // alone.
         static_cast<VoiceRelayTest&>(t).JoinAndSend(c, "fan", 1, 1922);
       },
       kPolicy, "voice/frame-too-large"},
      {"frame of half a sample",
       [](VoiceTest& t, VoiceClient& c) {
         // 641 bytes is one byte past a whole 640-byte frame, which leaves half a sample at the
         // end.
         static_cast<VoiceRelayTest&>(t).JoinAndSend(c, "fan", 1, 641);
       },
       kPolicy, "voice/bad-frame"},
      {"frames faster than anyone speaks",
       [](VoiceTest& t, VoiceClient& c) {
         // 200 unpaced frames arrive far faster than the 20 ms a marked frame lasts.
         static_cast<VoiceRelayTest&>(t).JoinAndSend(c, "fan", 200);
       },
       kPolicy, "voice/too-many-frames"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    VoiceClient client(server_->port());
    // The relay may close the connection while the client is still writing, so a failed write is
    // ignored here.
    try {
      c.send(*this, client);
    } catch (const std::exception&) {
      // The relay may close while the client still writes; the close is read below.
    }
    // The close code and reason are checked only after the close has been read.
    EXPECT_EQ(client.WaitForClose(), c.code);
    EXPECT_EQ(client.close_reason(), c.reason);
  }
  // The open party still lets its host in after all that.
  Joined("host", "p1");
}

TEST_F(VoiceRelayTest, OnlyAllowedOriginsMayOpenTheVoiceSocket) {
  Start({"host"}, {{.id = "p1"}});
  // A browser origin that the server does not allow is refused at the handshake with 403.
  EXPECT_EQ(
      WebSocketHandshakeStatus(server_->port(), "/v1/voice", {{"Origin", "https://evil.example"}}),
      403);
  EXPECT_EQ(WebSocketHandshakeStatus(server_->port(), "/v1/voice", {{"Origin", "lyravine://app"}}),
            0);
  // An unknown path gets 404 even with no Origin header at all.
  EXPECT_EQ(WebSocketHandshakeStatus(server_->port(), "/v1/nothing", {}), 404);
}

// Reads `listener` until `speaker`'s frame marked `last` arrives; the marks of that speaker's
// frames it got on the way.
std::vector<uint32_t> MarksUntil(VoiceClient& listener, const std::string& speaker, uint32_t last) {
  // Frames from other speakers are skipped. NextAudio throws after its timeout, so if the frame
  // marked `last` never arrives the test fails instead of hanging.
  std::vector<uint32_t> marks;
  while (true) {
    const SpeakerFrame frame = listener.NextAudio();
    if (frame.uid != speaker) continue;
    marks.push_back(MarkOf(frame.pcm));
    if (marks.back() == last) return marks;
  }
}

TEST_F(VoiceRelayTest, NothingAMutedSpeakerSendsAfterTheMuteCommitReachesAListener) {
  Start({"host", "fan", "listener"},
        {{.id = "p1", .speakers = {{"host", true}, {"fan", true}, {"listener", false}}}});
  std::unique_ptr<VoiceClient> fan = Joined("fan", "p1");
  std::unique_ptr<VoiceClient> listener = Joined("listener", "p1");
  for (uint32_t mark = 0; mark < 10; ++mark) fan->SendAudio(MarkedPcm(mark));
  // All ten unpaced frames from before the mute arrive, so the fan is heard at first.
  EXPECT_EQ(MarksUntil(*listener, "fan", 9).size(), 10U);

  // The mute is a normal commit by the host, checked by the access rules, and UpdateAs returns
  // only after it succeeds.
  UpdateAs("host", "listeningParties/p1/participants/fan", {{"canSpeak", false}});
  // Paced like a speaker, so that only the mute can stop them.
  for (uint32_t mark = 10; mark < 60; ++mark) {
    fan->SendAudio(MarkedPcm(mark));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Let speak again: frames are ordered per connection, so the marker frame comes after any
  // muted one the relay could have forwarded.
  UpdateAs("host", "listeningParties/p1/participants/fan", {{"canSpeak", true}});
  fan->SendAudio(MarkedPcm(1000));
  const std::vector<uint32_t> marks = MarksUntil(*listener, "fan", 1000);
  // Only the marker may arrive. Any of marks 10 to 59 here would be a frame the relay forwarded
  // after the mute had committed.
  EXPECT_EQ(marks, std::vector<uint32_t>{1000});
}

TEST_F(VoiceRelayTest, ClosingVoiceOrEndingThePartyClosesEveryConnection) {
  struct Case {
    const char* name;
    json change;
    std::string reason;
  };
  const Case cases[] = {
      {"voice closed", {{"voiceEnabled", false}}, "voice/voice-closed"},
      {"party ended", {{"status", "ended"}, {"voiceEnabled", false}}, "voice/party-over"},
      {"party cancelled", {{"status", "cancelled"}}, "voice/party-over"},
  };
  Start({"host", "fan", "listener"},
        {{.id = "p1", .speakers = {{"host", true}, {"fan", true}, {"listener", false}}}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::unique_ptr<VoiceClient>> clients;
    for (const char* uid : {"host", "fan", "listener"}) clients.push_back(Joined(uid, "p1"));
    // The host's own change ends the party's voice. Every connection, the host's included, must
    // close with 1000 and the reason for this case.
    UpdateAs("host", "listeningParties/p1", c.change);
    for (const std::unique_ptr<VoiceClient>& client : clients) {
      EXPECT_EQ(client->WaitForClose(), kNormal);
      EXPECT_EQ(client->close_reason(), c.reason);
    }
    // Open and live again for the next case, as only the service can make it.
    server_->Terminate();
    // The accounts are already stored in data_, so Start writes only the party again. Its voice
    // token comes out the same, because the party id stays the same.
    Start({}, {{.id = "p1", .speakers = {{"host", true}, {"fan", true}, {"listener", false}}}});
  }
}

TEST_F(VoiceRelayTest, ASlowListenerLosesItsOldestAudioWhileOthersGetEveryFrame) {
  Start({"host", "slow", "fast"},
        {{.id = "p1", .speakers = {{"host", true}, {"slow", false}, {"fast", false}}}});
  // With a 10 ms gap between sends, the 300 frames take about three seconds to send.
  constexpr uint32_t kFrames = 300;
  // A small receive buffer, so that the relay's queue fills soon after the reading stops.
  std::unique_ptr<VoiceClient> slow = Joined("slow", "p1", /*receive_buffer=*/4096);
  std::unique_ptr<VoiceClient> fast = Joined("fast", "p1");
  std::unique_ptr<VoiceClient> host = Joined("host", "p1");
  std::vector<SpeakerFrame> fast_frames;
  std::string reader_error;
  // The fast listener is drained on its own thread while frames are sent, so its socket never
  // backs up. The loop stops at mark 299.
  std::thread reader([&] {
    try {
      while (fast_frames.empty() || MarkOf(fast_frames.back().pcm) != kFrames - 1) {
        fast_frames.push_back(fast->NextAudio());
      }
    } catch (const std::exception& e) {
      reader_error = e.what();
    }
  });
  for (uint32_t mark = 0; mark < kFrames; ++mark) {
    host->SendAudio(MarkedPcm(mark));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  reader.join();
  // An empty error means NextAudio never timed out or failed on the fast connection.
  ASSERT_EQ(reader_error, "");
  ASSERT_EQ(fast_frames.size(), kFrames);
  for (uint32_t i = 0; i < kFrames; ++i) {
    // The relay numbers the host's frames from 0 in the order sent, so a gap or a swap would show
    // up here.
    EXPECT_EQ(fast_frames[i].sequence, i);
    EXPECT_EQ(MarkOf(fast_frames[i].pcm), i);
  }
  // The slow listener gets the newest frame, and lost some on the way: the oldest waiting ones.
  const std::vector<uint32_t> slow_marks = MarksUntil(*slow, "host", kFrames - 1);
  // Fewer than 300 frames arrive, so some were dropped. They stay in order, and frame 0 still
  // arrives, so the frames dropped were the older ones that were still waiting.
  EXPECT_LT(slow_marks.size(), kFrames);
  EXPECT_TRUE(std::is_sorted(slow_marks.begin(), slow_marks.end()));
  EXPECT_EQ(slow_marks.front(), 0U) << "the first frames went out before the queue filled";
}

TEST_F(VoiceRelayTest, UsersWhoseNumericVoiceIdsCollideAreToldApartByUid) {
  // "abc" and "knu" both have the numeric voice id 6354.
  Start({"host", "abc", "knu", "listener"},
        {{.id = "p1",
          .speakers = {{"host", true}, {"abc", true}, {"knu", true}, {"listener", false}}}});
  auto abc = std::make_unique<VoiceClient>(server_->port());
  auto knu = std::make_unique<VoiceClient>(server_->port());
  // Both joined messages carry the same voiceId, so that number cannot tell the two speakers
  // apart.
  EXPECT_EQ(abc->Join(IdToken("abc"), "p1", tokens_["p1"])["voiceId"], 6354);
  EXPECT_EQ(knu->Join(IdToken("knu"), "p1", tokens_["p1"])["voiceId"], 6354);
  std::unique_ptr<VoiceClient> listener = Joined("listener", "p1");
  abc->SendAudio(MarkedPcm(1));
  knu->SendAudio(MarkedPcm(2));
  std::map<std::string, uint32_t> heard;
  // The map is keyed by uid, so the loop ends only once a frame has come from each speaker.
  while (heard.size() < 2) {
    const SpeakerFrame frame = listener->NextAudio();
    heard[frame.uid] = MarkOf(frame.pcm);
  }
  EXPECT_EQ(heard, (std::map<std::string, uint32_t>{{"abc", 1}, {"knu", 2}}));
  // Each hears the other, not itself.
  EXPECT_EQ(abc->NextAudio().uid, "knu");
  EXPECT_EQ(knu->NextAudio().uid, "abc");
  // The volume reports name both speakers by uid.
  std::set<std::string> reported;
  // One volume report may name only one speaker, so reports are read until both uids have
  // appeared. Each level is above zero because MarkedPcm writes loud samples.
  while (reported.size() < 2) {
    const json report = listener->NextText("volume");
    for (const json& speaker : report["speakers"]) {
      EXPECT_EQ(speaker["voiceId"], 6354);
      EXPECT_GT(speaker["level"], 0);
      reported.insert(speaker["uid"].get<std::string>());
    }
  }
  EXPECT_EQ(reported, (std::set<std::string>{"abc", "knu"}));
}

TEST_F(VoiceRelayTest, ASecondConnectionOfAUserReplacesTheFirst) {
  Start({"host", "fan"}, {{.id = "p1", .speakers = {{"host", true}, {"fan", false}}}});
  std::unique_ptr<VoiceClient> first = Joined("fan", "p1");
  std::unique_ptr<VoiceClient> second = Joined("fan", "p1");
  // The first connection closes normally with reason voice/replaced, not as a policy violation.
  EXPECT_EQ(first->WaitForClose(), kNormal);
  EXPECT_EQ(first->close_reason(), "voice/replaced");
  std::unique_ptr<VoiceClient> host = Joined("host", "p1");
  host->SendAudio(MarkedPcm(7));
  // The replacing connection still gets the host's audio after the first one is gone.
  EXPECT_EQ(MarkOf(second->NextAudio().pcm), 7U);
}

}  // namespace
}  // namespace lyravine::testing
