/*
 * Exercises the listening-party rules against kPartySeed: one table of cases covers every party
 * collection, and a second test commits a reminder on and off for real and reads the party back.
 * The helpers pair each reminder write with a waitingCount increment in one commit, because the
 * rule on each side looks for the other write in that commit. Allowed cases in the table are not
 * kept, so every case sees the seed: dan's reminder is still noted absent after his allowed
 * SetReminder.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "rules/rule_case_runner.h"

namespace lyravine::rules::testing {
namespace {

using Kind = docs::FieldTransform::Kind;

// ava hosts both parties with cora as co-host; bob and erin are guests of the live one, bob
// with a ticket; carol has a reminder for the scheduled one; dan is a listener; zed an artist.
constexpr std::string_view kPartySeed = R"json({
  "users/ava": {"isArtist": true},
  "users/zed": {"isArtist": true},
  "users/dan": {"isArtist": false},
  "listeningParties/p1": {"title": "Soon", "artistID": "ava", "coHostIDs": ["cora"],
    "status": "scheduled", "partyDate": {"$timestamp": 1767225600000000},
    "trackIds": ["s1", "s2"], "currentTrackIndex": 0, "playbackState": "idle",
    "voiceEnabled": false, "voice": {"provider": "agora", "token": ""}, "price": 5,
    "purchaseCount": 3, "waitingCount": 1},
  "listeningParties/p1/reminders/carol": {"createdAt": {"$timestamp": 1765000000000000}},
  "listeningParties/p2": {"title": "Now", "artistID": "ava", "coHostIDs": ["cora"],
    "status": "live", "trackIds": ["s1", "s2"], "currentTrackIndex": 0,
    "playbackState": "playing", "voiceEnabled": true,
    "voice": {"provider": "agora", "token": "minted"}, "participantCount": 2,
    "waitingCount": 0},
  "listeningParties/p2/participants/ava": {"role": "artist", "canSpeak": false,
    "handRaised": false},
  "listeningParties/p2/participants/cora": {"role": "cohost", "canSpeak": true,
    "handRaised": false},
  "listeningParties/p2/participants/bob": {"role": "fan", "canSpeak": false,
    "handRaised": true},
  "listeningParties/p2/participants/erin": {"role": "fan", "canSpeak": true,
    "handRaised": false},
  "listeningParties/p2/waitingParticipants/bob": {"joinedAt": {"$timestamp": 1}},
  "users/bob/purchasedParties/p1": {},
  "users/bob/participatedInParties/p2": {}
})json";

// p2 is the seed's live party, where playback and moderation run; p1 stays scheduled, the only
// status CreatesReminder accepts.
constexpr std::string_view kLive = "listeningParties/p2";
constexpr std::string_view kBob = "listeningParties/p2/participants/bob";
// A reminder body whose createdAt passes IsTimestamp; it also serves as a waiting-room body to
// show clients cannot create entries there.
constexpr std::string_view kReminder = R"({"createdAt": {"$timestamp": 5}})";

// What the creation form writes for ava.
constexpr std::string_view kNewParty = R"json({"title": "Night", "artistID": "ava",
  "coHostIDs": [], "status": "scheduled", "partyDate": {"$timestamp": 1767225600000000},
  "createdAt": {"$timestamp": 1765000000000000}, "trackIds": ["s1"], "currentTrackIndex": 0,
  "trackStartedAt": null, "playbackState": "idle", "voiceEnabled": false,
  "voice": {"provider": "agora", "token": ""}, "imageURL": "", "promotionText": "",
  "freeForAll": true, "peopleMax": 100, "price": 0, "purchaseCount": 0, "genre": "Pop",
  "genre_lower": "pop"})json";

// The creation form's record with one field replaced.
Request CreatePartyWith(std::string_view field, std::string_view json_value) {
  // Assigning into the parsed form replaces a field or adds one the form never writes. Adding
  // "waitingCount" or "participantCount" makes CreatesParty deny even with a value of 0, since
  // neither is in its OnlyChanged list.
  Map fields = Fields(kNewParty);
  // V reads the JSON text, so "12.5" becomes a number and R"("5")" becomes text, which IsPrice
  // then tells apart.
  fields[std::string(field)] = V(json_value);
  return Create("listeningParties/new", EncodeFields(fields));
}

// Creates uid's reminder and, in the same commit, raises the party's waitingCount by step.
// CreatesReminder needs WaitingCountMoves(in, 1) on the party write, and the party update needs
// the caller's reminder in the commit. On p1 a step of 1 takes waitingCount from 1 to 2 and
// passes; a step of 2 is a delta of 2 and is denied.
Request SetReminder(std::string_view party, std::string_view uid, int64_t step) {
  std::string path = "listeningParties/" + std::string(party);
  return Commit({Set(path + "/reminders/" + std::string(uid), kReminder),
                 Increment(path, "waitingCount", step)});
}

// Deletes uid's reminder on p1 and moves waitingCount by step in one commit. RemovesReminder
// accepts only a delta of -1, so carol's drop with -1 takes 1 to 0 and passes, with +1 it fails,
// and bob sending carol's drop fails CallerIs("uid").
Request DropReminder(std::string_view uid, int64_t step) {
  return Commit({Delete("listeningParties/p1/reminders/" + std::string(uid)),
                 Increment("listeningParties/p1", "waitingCount", step)});
}

// Ends the live party with status "ended", playback idle, voice off and pausedAt deleted by a
// transform. Every touched field is in HostSideUpdatesParty's list, and "ended" is a move any
// host-side caller may make. The deleted pausedAt has no after value, so its timestamp check is
// skipped. cora passes as a co-host, while bob fails both IsHostSide and the waiting-count path.
Request StopStream() {
  docs::Write stop =
      Update(kLive, R"({"status": "ended", "playbackState": "idle", "voiceEnabled": false})");
  return Commit({Transform(stop, "pausedAt", Kind::kDelete)});
}

// Creation: zed fails FieldIsCaller on artistID "ava", dan's record has isArtist false, and "live"
// fails the "scheduled" test. purchaseCount 5 fails Counter(...) == 0, and a co-host or voice
// token fails the empty checks. Infinity and NaN fail std::isfinite, 100.5 is no integer and 99999
// no offered size. Playback: index 2 is past the two-song queue. cora cannot cancel because only
// the before artistID may, "live" is no client status move, and title, voice.token, purchaseCount,
// participantCount and coHostIDs lie outside the host-side field list.
TEST(PartyRulesTest, EveryCollectionAndFlow) {
  // A reminder create alone fails because WaitingCountMoves finds no party write, and an increment
  // alone fails because no reminder is in the commit. dan setting bob's reminder fails CallerIs
  // and leaves dan's own reminder path absent. ava is p1's artist, and p2 is not scheduled.
  // Reading one's own reminder passes even when it is absent, since only the path's uid is tested,
  // and no rule lists reminders, changes one or removes a party.
  RuleCaseRunner runner(kPartySeed);
  const std::string new_party(kNewParty);
  // cora may create this record on p1 because p1's coHostIDs hold her, and the role must be
  // "artist" whoever writes it. bob is not on the host side, ava cannot write dan's path, and the
  // hand-up variant fails IsFalse on handRaised. bob cannot unmute himself, but ava, on the host
  // side, can, and role is outside every update list.
  const std::string host_record =
      R"({"role": "artist", "canSpeak": true, "handRaised": false, "joinedAt": {"$timestamp": 9}})";
  // Moderation needs a caller other than the target, a target whose role was "fan", and handRaised
  // only going false. So ava may let bob speak, but may not raise erin's hand or mute cora, a
  // co-host, and bob moderates nobody. Waiting entries and tickets have no create or remove rule,
  // so only reads by the person, or for waiting entries the host side, pass.
  const std::string hand_up_record =
      R"({"role": "artist", "canSpeak": true, "handRaised": true, "joinedAt": {"$timestamp": 9}})";
  // clang-format off
  runner.ExpectAll({
      // Party records: read by every signed-in user.
      {"bob",   Get("listeningParties/p1"),                                           kAllowed},
      {"",      Get("listeningParties/p1"),                                           kDenied},
      {"bob",   ListWhere("listeningParties", "status", R"("live")"),                 kAllowed},
      {"",      List("listeningParties"),                                             kDenied},
      // Creation: an artist, for themselves, with the creation values only.
      {"ava",   Create("listeningParties/new", new_party),                            kAllowed},
      {"zed",   Create("listeningParties/new", new_party),                            kDenied, "for another artist"},
      {"dan",   CreatePartyWith("artistID", R"("dan")"),                              kDenied, "not an artist"},
      {"",      Create("listeningParties/new", new_party),                            kDenied},
      {"ava",   CreatePartyWith("status", R"("live")"),                               kDenied},
      {"ava",   CreatePartyWith("purchaseCount", "5"),                                kDenied},
      {"ava",   CreatePartyWith("participantCount", "0"),                             kDenied},
      {"ava",   CreatePartyWith("waitingCount", "7"),                                 kDenied},
      {"ava",   CreatePartyWith("coHostIDs", R"(["bob"])"),                           kDenied},
      {"ava",   CreatePartyWith("voice", R"({"provider": "agora", "token": "x"})"),   kDenied},
      {"ava",   CreatePartyWith("partyDate", R"("")"),                                kDenied, "no valid date"},
      // Prices a checkout can charge, the form's audience sizes and a queue of song ids.
      {"ava",   CreatePartyWith("price", "12.5"),                                     kAllowed},
      {"ava",   CreatePartyWith("price", "-1"),                                       kDenied, "negative"},
      {"ava",   CreatePartyWith("price", R"("5")"),                                   kDenied, "text"},
      {"ava",   CreatePartyWith("price", R"({"$double": "Infinity"})"),               kDenied, "infinite"},
      {"ava",   CreatePartyWith("price", R"({"$double": "NaN"})"),                    kDenied, "not a number"},
      {"ava",   CreatePartyWith("price", "null"),                                     kDenied},
      {"ava",   CreatePartyWith("peopleMax", "500"),                                  kAllowed},
      {"ava",   CreatePartyWith("peopleMax", "1000"),                                 kAllowed},
      {"ava",   CreatePartyWith("peopleMax", "99999"),                                kDenied, "not offered"},
      {"ava",   CreatePartyWith("peopleMax", "100.5"),                                kDenied},
      {"ava",   CreatePartyWith("peopleMax", R"("100")"),                             kDenied},
      {"ava",   CreatePartyWith("trackIds", R"(["s1", "s2", "s3"])"),                 kAllowed},
      {"ava",   CreatePartyWith("trackIds", "[]"),                                    kDenied, "no songs"},
      {"ava",   CreatePartyWith("trackIds", R"(["s1", 7])"),                          kDenied, "not text"},
      {"ava",   CreatePartyWith("trackIds", R"("s1")"),                               kDenied, "not a list"},
      // The host side plays, ends and toggles voice; the host alone cancels.
      {"ava",   Change(kLive, R"({"playbackState": "paused", "pausedAt": {"$timestamp": 7}})"), kAllowed},
      {"ava",   Change(kLive, R"({"trackStartedAt": "soon"})"), kDenied, "not a time"},
      {"ava",   Change(kLive, R"({"pausedAt": [1]})"), kDenied, "not a time"},
      {"cora",  Change(kLive, R"({"currentTrackIndex": 1, "isPaused": false})"),      kAllowed, "next song"},
      {"cora",  Change(kLive, R"({"currentTrackIndex": 2})"),                         kDenied, "past the queue"},
      {"ava",   Change("listeningParties/p2", R"({"playbackState": "loud"})"),        kDenied},
      {"bob",   Change("listeningParties/p2", R"({"playbackState": "paused"})"),      kDenied},
      {"cora",  StopStream(),                                                         kAllowed},
      {"bob",   StopStream(),                                                         kDenied},
      {"ava",   Change("listeningParties/p1", R"({"voiceEnabled": true})"),           kAllowed},
      {"ava",   Change("listeningParties/p1", R"({"status": "cancelled"})"),          kAllowed},
      {"cora",  Change("listeningParties/p1", R"({"status": "cancelled"})"),          kDenied},
      {"ava",   Change("listeningParties/p1", R"({"status": "live"})"),               kDenied},
      {"ava",   Change("listeningParties/p1", R"({"status": "scheduled", "title": "X"})"), kDenied},
      // Service-kept fields stay out of every client's reach.
      {"ava",   Change(kLive, R"({"voice.token": "forged"})"),                        kDenied},
      {"ava",   Commit({Increment("listeningParties/p1", "purchaseCount", 1)}),       kDenied},
      {"ava",   Commit({Increment("listeningParties/p2", "participantCount", 1)}),    kDenied},
      {"ava",   Commit({ArrayUnion("listeningParties/p1", "coHostIDs", R"(["bob"])")}), kDenied},
      {"ava",   Remove("listeningParties/p1"),                                        kDenied},
      // Reminders move the waiting counter by one in the same commit.
      {"dan",   SetReminder("p1", "dan", 1),                                          kAllowed},
      {"dan",   Create("listeningParties/p1/reminders/dan", kReminder),               kDenied, "counter not raised"},
      {"dan",   Commit({Increment("listeningParties/p1", "waitingCount", 1)}),        kDenied, "no reminder"},
      {"dan",   SetReminder("p1", "dan", 2),                                          kDenied},
      {"dan",   SetReminder("p1", "bob", 1),                                          kDenied, "someone else's"},
      {"ava",   SetReminder("p1", "ava", 1),                                          kDenied, "the host"},
      {"dan",   SetReminder("p2", "dan", 1),                                          kDenied, "already live"},
      {"",      SetReminder("p1", "dan", 1),                                          kDenied},
      {"carol", DropReminder("carol", -1),                                            kAllowed},
      {"carol", Remove("listeningParties/p1/reminders/carol"),                        kDenied, "counter kept"},
      {"carol", DropReminder("carol", 1),                                             kDenied},
      {"bob",   DropReminder("carol", -1),                                            kDenied},
      {"carol", Change("listeningParties/p1/reminders/carol", R"({"createdAt": 1})"), kDenied},
      {"carol", Get("listeningParties/p1/reminders/carol"),                           kAllowed},
      {"dan",   Get("listeningParties/p1/reminders/dan"),                             kAllowed, "absent, own"},
      {"ava",   Get("listeningParties/p1/reminders/carol"),                           kDenied},
      {"",      Get("listeningParties/p1/reminders/carol"),                           kDenied},
      {"ava",   List("listeningParties/p1/reminders"),                                kDenied},
      // Participants: everyone signed in sees the stage.
      {"dan",   List("listeningParties/p2/participants"),                             kAllowed},
      {"",      List("listeningParties/p2/participants"),                             kDenied},
      // The host side puts itself on stage; guests are admitted by the service.
      {"cora",  Create("listeningParties/p1/participants/cora", host_record),         kAllowed},
      {"bob",   Create("listeningParties/p1/participants/bob", host_record),          kDenied},
      {"ava",   Create("listeningParties/p1/participants/dan", host_record),          kDenied},
      {"ava",   Create("listeningParties/p1/participants/ava", hand_up_record),       kDenied},
      // Own controls: hands, self-mute; only the host side unmutes itself.
      {"bob",   Change("listeningParties/p2/participants/bob", R"({"handRaised": false})"), kAllowed},
      {"bob",   Change("listeningParties/p2/participants/bob", R"({"canSpeak": true})"), kDenied},
      {"erin",  Change("listeningParties/p2/participants/erin", R"({"canSpeak": false})"), kAllowed},
      {"ava",   Change("listeningParties/p2/participants/ava", R"({"canSpeak": true})"), kAllowed},
      {"bob",   Change("listeningParties/p2/participants/bob", R"({"role": "cohost"})"), kDenied},
      // Moderation: the host side lets fans speak and mutes them, nothing more.
      {"ava",   Change(kBob, R"({"canSpeak": true, "handRaised": false})"),           kAllowed, "let speak"},
      {"cora",  Change("listeningParties/p2/participants/erin", R"({"canSpeak": false})"), kAllowed},
      {"ava",   Change("listeningParties/p2/participants/erin", R"({"handRaised": true})"), kDenied},
      {"ava",   Change("listeningParties/p2/participants/cora", R"({"canSpeak": false})"), kDenied},
      {"bob",   Change("listeningParties/p2/participants/erin", R"({"canSpeak": false})"), kDenied},
      {"ava",   Remove("listeningParties/p2/participants/bob"),                       kDenied},
      // Waiting room: the service's; the person and the host side look.
      {"bob",   Get("listeningParties/p2/waitingParticipants/bob"),                   kAllowed},
      {"cora",  Get("listeningParties/p2/waitingParticipants/bob"),                   kAllowed},
      {"erin",  Get("listeningParties/p2/waitingParticipants/bob"),                   kDenied},
      {"dan",   Create("listeningParties/p2/waitingParticipants/dan", kReminder),     kDenied},
      // Tickets and participation: the holder's to test and list; written by the service.
      {"bob",   Get("users/bob/purchasedParties/p1"),                                 kAllowed},
      {"dan",   Get("users/dan/purchasedParties/p1"),                                 kAllowed, "absent, own"},
      {"bob",   List("users/bob/purchasedParties"),                                   kAllowed},
      {"ava",   Get("users/bob/purchasedParties/p1"),                                 kDenied},
      {"",      Get("users/bob/purchasedParties/p1"),                                 kDenied},
      {"dan",   Create("users/dan/purchasedParties/p1", "{}"),                        kDenied},
      {"bob",   Remove("users/bob/purchasedParties/p1"),                              kDenied},
      {"bob",   List("users/bob/participatedInParties"),                              kAllowed},
      {"carol", List("users/bob/participatedInParties"),                              kDenied},
      {"bob",   Create("users/bob/participatedInParties/p1", "{}"),                   kDenied},
  });
  // clang-format on
}

// Turning the reminder on and off, committed for real, leaves `waitingCount` where it was.
TEST(PartyRulesTest, ReminderOnAndOffKeepsTheWaitingCount) {
  // Unlike ExpectAll, CommitAs applies the writes to the runner's database, so the drop sees the
  // reminder and counter the set left.
  RuleCaseRunner runner(kPartySeed);
  // Runs as dan, in order: set with +1, then drop with -1.
  for (const Request& request : {SetReminder("p1", "dan", 1), DropReminder("dan", -1)}) {
    // Both helpers build Commit requests, and std::get<CommitRequest> takes their writes out;
    // ASSERT stops at the first failed commit.
    ASSERT_TRUE(runner.CommitAs("dan", std::get<CommitRequest>(request).writes).ok());
  }
  // Reads p1 back from the runner's database after both commits.
  Result<docs::DocumentRead> party = runner.database().Get(P("listeningParties/p1"));
  ASSERT_TRUE(party.ok() && party->document);
  // The seed's waitingCount is 1; +1 then -1 gives 2 and then 1 again.
  EXPECT_EQ(party->document->fields.at("waitingCount"), Value(1));
}

}  // namespace
}  // namespace lyravine::rules::testing
