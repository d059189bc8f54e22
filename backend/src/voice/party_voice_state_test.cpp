/*
 * Tests PartyVoiceState's decisions from records applied to it. The join table starts from a live
 * party and a matching token record, each at version 1. Each case alters one thing and expects the
 * close reason CheckJoin returns. The fixture tests start from the same open channel and check who
 * may speak and that stale versions never override later ones.
 */
#include "voice/party_voice_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace lyravine::voice {
namespace {

using Record = PartyVoiceState::Record;

// kNow is a fixed Timestamp, so expiry comparisons are deterministic. kHour is one hour in
// microseconds, so the token record runs from kNow - kHour to kNow + kHour.
constexpr Timestamp kNow{1'800'000'000'000'000};
constexpr int64_t kHour = int64_t{3600} * 1'000'000;

Document Doc(Map fields) {
  Document document;
  document.fields = std::move(fields);
  return document;
}

// Holds every party field CheckJoin needs to admit: live status, voice enabled, a `voice.token`
// equal to TokenRecord's, host "host" and co-host "co".
Map LiveParty() {
  return Map{{"status", "live"},
             {"voiceEnabled", true},
             {"voice", Map{{"provider", "agora"}, {"token", "T0k3n"}}},
             {"artistID", "host"},
             {"coHostIDs", Array{Value("co")}}};
}

// partyId "p1" matches the id every test state is built with; any other id makes the record count
// as absent.
Map TokenRecord() {
  return Map{{"token", "T0k3n"},
             {"partyId", "p1"},
             {"issuedAt", Timestamp{kNow.micros - kHour}},
             {"expiresAt", Timestamp{kNow.micros + kHour}}};
}

// `change` edits the copies before they are applied. Setting party_exists or token_exists to false
// applies nullopt instead of the record.
struct JoinCase {
  const char* name;
  std::function<void(Map& party, Map& token)> change;
  bool party_exists;
  bool token_exists;
  std::string uid;
  std::string token;
  std::string refusal;  // the close reason, "" when admitted
};

// Each case departs from the admitted baseline by one change. The expected refusal is the first
// check in CheckJoin's order that fails.
const JoinCase kJoinCases[] = {
    {"host", nullptr, true, true, "host", "T0k3n", ""},
    {"co-host", nullptr, true, true, "co", "T0k3n", ""},
    {"guest with a record", nullptr, true, true, "fan", "T0k3n", ""},
    {"muted guest with a record", nullptr, true, true, "quiet", "T0k3n", ""},
    {"stranger", nullptr, true, true, "stranger", "T0k3n", "voice/not-admitted"},
    {"no party", nullptr, false, true, "host", "T0k3n", "voice/party-not-found"},
    {"scheduled", [](Map& p, Map&) { p["status"] = "scheduled"; }, true, true, "host", "T0k3n",
     "voice/party-not-live"},
    {"ended", [](Map& p, Map&) { p["status"] = "ended"; }, true, true, "host", "T0k3n",
     "voice/party-not-live"},
    {"wrong token", nullptr, true, true, "host", "other", "voice/invalid-token"},
    {"empty token", nullptr, true, true, "host", "", "voice/invalid-token"},
    {"no token record", nullptr, true, false, "host", "T0k3n", "voice/invalid-token"},
    {"another party's token record", [](Map&, Map& t) { t["partyId"] = "p2"; }, true, true, "host",
     "T0k3n", "voice/invalid-token"},
    {"token replaced on the party",
     [](Map& p, Map&) {
       // The party's token now differs from the granted record's, which is still the old one, so
       // presenting the old token fails the match on the party side.
       p["voice"] = Map{{"token", "new"}};
     },
     true, true, "host", "T0k3n", "voice/invalid-token"},
    {"expired", [](Map&, Map& t) { t["expiresAt"] = kNow; }, true, true, "host", "T0k3n",
     "voice/token-expired"},
    {"expiry not a timestamp", [](Map&, Map& t) { t["expiresAt"] = kNow.micros + kHour; }, true,
     true, "host", "T0k3n", "voice/invalid-token"},
    {"voice closed", [](Map& p, Map&) { p["voiceEnabled"] = false; }, true, true, "host", "T0k3n",
     "voice/voice-closed"},
};

TEST(PartyVoiceStateTest, JoinDecisions) {
  for (const JoinCase& c : kJoinCases) {
    Map party = LiveParty();
    Map token = TokenRecord();
    if (c.change) c.change(party, token);
    // A fresh state per case keeps one case's versions from blocking the next case's records.
    PartyVoiceState state("p1");
    state.Apply(Record::kParty, "", c.party_exists ? std::optional(Doc(party)) : std::nullopt, 1);
    state.Apply(Record::kVoiceToken, "", c.token_exists ? std::optional(Doc(token)) : std::nullopt,
                1);
    // "fan" and "quiet" get records in every case. "quiet" has canSpeak false yet is admitted,
    // since admission needs only the record.
    state.Apply(Record::kParticipant, "fan", Doc({{"role", "fan"}, {"canSpeak", true}}), 1);
    state.Apply(Record::kParticipant, "quiet", Doc({{"role", "fan"}, {"canSpeak", false}}), 1);
    const Status joined = state.CheckJoin(c.uid, c.token, kNow);
    // Mapping ok to "" lets one comparison cover both admissions and refusals; the case name
    // labels any failure.
    EXPECT_EQ(joined.ok() ? "" : joined.message(), c.refusal) << c.name;
  }
}

// The fixture opens the channel with both records at version 1; tests raise versions to change
// them.
class OpenPartyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state_.Apply(Record::kParty, "", Doc(LiveParty()), 1);
    state_.Apply(Record::kVoiceToken, "", Doc(TokenRecord()), 1);
  }
  PartyVoiceState state_{"p1"};
};

TEST_F(OpenPartyTest, OnlyParticipantsWhoseRecordSaysSoMaySpeak) {
  // Participant keys are new here, so any version would be taken; the party stays at version 1.
  state_.Apply(Record::kParticipant, "host", Doc({{"role", "artist"}, {"canSpeak", true}}), 2);
  state_.Apply(Record::kParticipant, "fan", Doc({{"role", "fan"}, {"canSpeak", false}}), 2);
  EXPECT_TRUE(state_.MaySpeak("host", kNow));
  EXPECT_FALSE(state_.MaySpeak("fan", kNow));
  EXPECT_FALSE(state_.MaySpeak("co", kNow)) << "a co-host without a record has not opened voice";
  // kNow + kHour equals `expiresAt`, so this checks that the boundary instant counts as expired.
  EXPECT_FALSE(state_.MaySpeak("host", Timestamp{kNow.micros + kHour})) << "token expired";

  Map closed = LiveParty();
  closed["voiceEnabled"] = false;
  // Version 3 beats the party's 1, so the closed record is taken.
  state_.Apply(Record::kParty, "", Doc(closed), 3);
  EXPECT_FALSE(state_.MaySpeak("host", kNow));
  EXPECT_EQ(state_.Standing(kNow), ChannelStanding::kVoiceClosed);
}

TEST_F(OpenPartyTest, AReadOlderThanACommitNeverUndoesIt) {
  // The commit that mutes arrives (version 7) before a read made earlier (version 5).
  state_.Apply(Record::kParticipant, "fan", Doc({{"role", "fan"}, {"canSpeak", false}}), 7);
  state_.Apply(Record::kParticipant, "fan", Doc({{"role", "fan"}, {"canSpeak", true}}), 5);
  EXPECT_FALSE(state_.MaySpeak("fan", kNow));
  // A removal is remembered too: an older read that still saw the record brings nothing back.
  state_.Apply(Record::kParticipant, "fan", std::nullopt, 9);
  // Version 8 is below the removal's 9 and is refused, so "fan" stays removed.
  state_.Apply(Record::kParticipant, "fan", Doc({{"role", "fan"}, {"canSpeak", true}}), 8);
  EXPECT_FALSE(state_.Admits("fan"));
  EXPECT_FALSE(state_.MaySpeak("fan", kNow));
  Map ended = LiveParty();
  ended["status"] = "ended";
  state_.Apply(Record::kParty, "", Doc(ended), 10);
  // Version 4 is below 10, so the live record is ignored and the party stays ended.
  state_.Apply(Record::kParty, "", Doc(LiveParty()), 4);
  EXPECT_EQ(state_.Standing(kNow), ChannelStanding::kPartyOver);
}

}  // namespace
}  // namespace lyravine::voice
