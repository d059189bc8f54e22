/*
 * Checks the access rules for community profiles, swipes, matches, chats, beats, like markers and
 * beat requests against one fixed seed. RuleCaseRunner is built from kCommunitySeed, a JSON object
 * that maps document paths to their contents. ExpectAll then takes rows of acting user, operation
 * and expected verdict, with an optional note naming the rule a row is about. The payload
 * constants below are base documents, and rows derive near misses from them with With by changing
 * a field or two, so a denial points at that field. Every row whose user is the empty string
 * expects kDenied.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "rules/rule_case_runner.h"

namespace lyravine::rules::testing {
namespace {

using Kind = docs::FieldTransform::Kind;

// Singers: bob and dave liked alice, carol passed her; alice liked carol and dave and already
// matched dave. alice and bob, matched as producers, have a conversation with one message of
// alice's. ava produces the
// beat b1 (genre Pop), which bob likes and requested; ava, bob and dave are Gold members, carol
// is not.
constexpr std::string_view kCommunitySeed = R"({
  "users/ava": {"name": "Ava", "email": "ava@example.com", "isGoldMember": true},
  "users/bob": {"name": "Bob", "email": "bob@example.com", "isGoldMember": true},
  "users/carol": {"name": "Carol", "email": "carol@example.com", "isGoldMember": false},
  "users/dave": {"name": "Dave", "email": "dave@example.com", "isGoldMember": true},
  "communities/singers/users/alice": {"uid": "alice", "communityRole": "singers",
      "name": "Alice", "birthdate": "2000-01-31", "location": "Berlin", "genres": ["Pop"],
      "languages": ["German"]},
  "communities/singers/users/alice/swipes/carol": {"liked": true},
  "communities/singers/users/alice/swipes/dave": {"liked": true},
  "communities/singers/users/bob/swipes/alice": {"liked": true},
  "communities/singers/users/carol/swipes/alice": {"liked": false},
  "communities/singers/users/dave/swipes/alice": {"liked": true},
  "communities/singers/users/alice/matches/dave": {"matchDate": {"$timestamp": 1},
      "uid": "dave", "category": "singers"},
  "users/alice/matches/dave": {"matchDate": {"$timestamp": 1}, "uid": "dave",
      "category": "singers"},
  "users/bob/matches/alice": {"matchDate": {"$timestamp": 1}, "uid": "alice",
      "category": "producers"},
  "users/alice/chats/bob": {"lastMessage": "hi", "lastMessageDate": {"$timestamp": 1},
      "hasSeen": false},
  "users/bob/chats/alice": {"lastMessage": "hi", "lastMessageDate": {"$timestamp": 1},
      "hasSeen": false},
  "users/alice/chats/bob/chat/m1": {"senderID": "alice", "message": "hi",
      "timestamp": {"$timestamp": 1}, "id": "m1", "isAudioMessage": false, "audioURL": null},
  "users/bob/chats/alice/chat/m1": {"senderID": "alice", "message": "hi",
      "timestamp": {"$timestamp": 1}, "id": "m1", "isAudioMessage": false, "audioURL": null},
  "beats/user_beats/users/ava": {},
  "beats/user_beats/users/ava/beats/b1": {"uid": "ava", "producerID": "ava", "beatID": "b1",
      "genres": ["Pop"], "title": "Night"},
  "beats/beats/beats/b1": {"uid": "ava", "producerID": "ava", "beatID": "b1",
      "genres": ["Pop"], "title": "Night", "likes": ["bob"]},
  "beats/Pop/beats/b1": {"uid": "ava", "producerID": "ava", "beatID": "b1",
      "genres": ["Pop"], "title": "Night", "likes": ["bob"]},
  "beats/user_likes/users/bob/beats/b1": {"likedDate": {"$timestamp": 1}},
  "beats/user_likes/users/bob/beats/gone": {"likedDate": {"$timestamp": 1}},
  "beats/user_beats/users/ava/beats/b1/requests/bob": {"email": "bob@example.com",
      "name": "Bob", "requestDate": {"$timestamp": 1}, "beatID": "b1", "producerID": "ava",
      "producer": "Ava", "senderUID": "bob", "requestID": "bob"}
})";

// Passes as an overwrite of alice's seeded singer profile, so empty name, birthdate and location
// strings and a genres list holding one empty string are accepted. languages belongs to this shape
// only: adding it to the producer profile is denied as a "singer field".
constexpr std::string_view kSingerProfile =
    R"({"uid": "alice", "communityRole": "singers", "name": "", "birthdate": "",
        "location": "", "genres": [""], "languages": ["German", "English"]})";
// Producer shape, which carries credits and profileImageURL where the singer shape has languages.
// Rows turn it into denials by switching communityRole to singers, setting uid to bob, or writing
// it under beats, a path segment with no community ("no category").
constexpr std::string_view kProducerProfile =
    R"({"uid": "alice", "communityRole": "producers", "name": "Alice", "birthdate": "",
        "location": "Köln", "genres": ["Rap"], "credits": ["Night"],
        "profileImageURL": "https://files.example/a.jpg"})";
// The only accepted swipe body is a boolean under liked and nothing else. A string "yes", or an
// extra field at, is denied.
constexpr std::string_view kLike = R"({"liked": true})";
// A pass may replace an earlier like ("swipe again" over alice's like of carol). When it is the
// swipe that rides with a match record, the whole commit is denied.
constexpr std::string_view kPass = R"({"liked": false})";
// alice's and bob's records of the match between them, by the record's holder.
constexpr std::string_view kMatchOfBob =
    R"({"matchDate": {"$timestamp": 2}, "uid": "bob", "category": "singers"})";
// kMatchOfAlice goes into bob's match collections and kMatchOfBob into alice's, so uid always
// names the other party. Setting category to producers, setting uid to carol or adding a note
// field each turns an otherwise valid commit into a denial.
constexpr std::string_view kMatchOfAlice =
    R"({"matchDate": {"$timestamp": 2}, "uid": "alice", "category": "singers"})";
// Timestamp 3 differs from the seeded 1, so writing it is a real overwrite of the seeded
// alice–dave records. dave may write alice's copy because the seed holds likes in both directions
// between them, and alice may write her own community copy.
constexpr std::string_view kMatchOfDave =
    R"({"matchDate": {"$timestamp": 3}, "uid": "dave", "category": "singers"})";
// Holds only the two summary fields a sender refreshes. bob may apply it to his own record, but
// carol, who is no party to the alice–bob chat, may not apply it to alice's record.
constexpr std::string_view kLastMessage =
    R"({"lastMessage": "yo", "lastMessageDate": {"$timestamp": 2}})";
// The id m2 must equal the document name: the same body at m3 is denied ("id differs"). The padded
// text " yo " is accepted as it stands. senderID must name the writer, and an extra read field is
// refused.
constexpr std::string_view kBobsMessage =
    R"({"senderID": "bob", "message": " yo ", "timestamp": {"$timestamp": 2}, "id": "m2",
        "isAudioMessage": false, "audioURL": null})";
// Base beat b2 by ava. Its two genres decide which genre copies may be written: Pop and R&B pass,
// while Rock is "not its genre". An empty tag and an empty samples_used are accepted. Adding
// streams, likes or price, or a uid other than the writer, is denied. The same body under b3 fails
// because beatID must match the document name.
constexpr std::string_view kBeat =
    R"({"producer": "Ava", "title": "Dawn", "title_lower": "dawn", "genres": ["Pop", "R&B"],
        "tags": ["#warm", ""], "copyrights_declared": true, "samples_used": "",
        "date_added": {"$timestamp": 2}, "beatURL": "https://files.example/b2.mp3",
        "coverURL": "https://files.example/b2.jpg", "beatID": "b2", "producerID": "ava",
        "uid": "ava"})";
// likedDate must be a timestamp value: a bare number 1 in its place is denied.
constexpr std::string_view kMarker = R"({"likedDate": {"$timestamp": 2}})";
// bob's request for ava's b1. It matches the seeded request document except for its later
// requestDate. Swapping in ava's email, naming another producerID or adding an offer field each
// makes the create fail.
constexpr std::string_view kRequest =
    R"({"email": "bob@example.com", "name": "Bob", "requestDate": {"$timestamp": 2},
        "beatID": "b1", "producerID": "ava", "producer": "Ava", "senderUID": "bob",
        "requestID": "bob"})";

// `kRequest` as sent by `uid`, whose user record holds `name` and "{uid}@example.com".
std::string RequestBy(std::string_view uid, std::string_view name) {
  // With takes raw JSON values, so the uid is wrapped in double quotes to form a JSON string. The
  // same quoted id fills both senderUID and requestID.
  const std::string id = "\"" + std::string(uid) + "\"";
  // Derived from uid alone, so it lines up with the seeded user records for ava, bob, carol and
  // dave, whose emails follow the same pattern.
  const std::string email = "\"" + std::string(uid) + "@example.com\"";
  // The nested With calls replace email, then name, then senderUID, then requestID, while beatID,
  // producerID and producer stay those of ava's b1. RequestBy("dave", "Dave") is allowed because
  // dave is a Gold member. RequestBy("carol", "Carol") is denied because carol is not, and
  // RequestBy("ava", "Ava") is denied because ava owns the beat.
  return With(With(With(With(kRequest, "email", email), "name", "\"" + std::string(name) + "\""),
                   "senderUID", id),
              "requestID", id);
}

// The seed has bob's like of alice but no swipe by alice on bob. The match rows therefore pair
// this swipe with each match record in one commit, and creating bob's record without it is denied
// ("no own like").
constexpr std::string_view kAliceSwipesBob = "communities/singers/users/alice/swipes/bob";

// All cases sit in one table grouped by collection. The rows are written against the seed as given
// rather than against the effects of earlier rows. For example, ava removing b1 is allowed, yet
// later request rows on b1 still expect success while b9 fails as "no such beat". Rows noted
// "absent" read documents the seed lacks, such as bob's own singer profile or beat b9, and a
// non-empty user is still allowed those reads.
TEST(CommunityRulesTest, EveryCommunityFlowPassesAndNothingElse) {
  // Chat records: the other party may read alice's record and merge an empty one to open a chat
  // only when a match exists, and may refresh lastMessage but not hasSeen or isTyping. The owner
  // may set isTyping, isRecording and hasSeen to booleans, but not lastMessageDate or an unknown
  // field such as muted. Messages: both parties list either copy. A sender may rewrite an id he
  // already used, but bob may not overwrite alice's m1, and each holder removes messages only from
  // her own copy.
  RuleCaseRunner runner(kCommunitySeed);
  // The voice memo is bob's text message with isAudioMessage set to true and audioURL holding a
  // string instead of null. It is accepted at m2, so the message shape takes both forms.
  const std::string voice_memo = With(With(kBobsMessage, "isAudioMessage", "true"), "audioURL",
                                      R"("https://files.example/v.m4a")");
  // Profiles: any non-empty user reads or lists them, while the owner creates and removes her own,
  // and uid and communityRole must name the writer and the path's category. Swipes: the owner
  // lists her own and may read another user's swipe only when it is about her. Swiping on oneself
  // and removing a swipe are denied. Matches: carol's pass blocks records in either direction, as
  // does a pass in the same commit. dave, the other party, may not read alice's copies.
  const std::string singers = "communities/singers/users/";
  // ava reads and lists her own entry and beats, while bob cannot. carol may create her own entry
  // only as an empty object, and removing an entry is denied. ava may not edit a title, but bob
  // may add himself to likes with ArrayUnion. The central and genre copies are readable by any
  // non-empty user and are written or removed by the producer. Other users may only add or remove
  // their own uid in likes, so replacing likes with a string or incrementing streams is denied.
  const std::string ava_beats = "beats/user_beats/users/ava/beats/";
  // ava, as producer, lists the requests on b1, and bob reads his own, while carol and the empty
  // user cannot list them. A request must be written by its sender, who must be a Gold member
  // other than the producer, for a beat that exists. Its requestID must equal the document name.
  // Removal is denied even to the sender.
  const std::string requests = ava_beats + "b1/requests/";
  // bob lists his own markers, while carol may not, and a marker may be created only under the
  // writer's own uid. bob removes his own marker, and ava, as producer of b1, may remove bob's
  // marker for b1. carol may remove bob's marker for gone, a beat with no copy in the seed, but
  // not the one for b1.
  const std::string markers = "beats/user_likes/users/";
  // clang-format off
  runner.ExpectAll({
      // Community profiles.
      {"bob",   Get(singers + "alice"),                               kAllowed},
      {"bob",   Get(singers + "bob"),                                 kAllowed, "own, absent"},
      {"bob",   List("communities/singers/users"),                    kAllowed},
      {"",      Get(singers + "alice"),                               kDenied},
      {"",      List("communities/singers/users"),                    kDenied},
      {"alice", Create(singers + "alice", kSingerProfile),            kAllowed, "overwrite"},
      {"alice", Create("communities/producers/users/alice", kProducerProfile),
                                                                      kAllowed},
      {"alice", Create("communities/producers/users/alice",
                       With(kProducerProfile, "languages", R"(["German"])")),
                                                                      kDenied, "singer field"},
      {"alice", Create("communities/producers/users/alice",
                       With(kProducerProfile, "communityRole", R"("singers")")),
                                                                      kDenied},
      {"alice", Create("communities/producers/users/alice",
                       With(kProducerProfile, "uid", R"("bob")")),    kDenied},
      {"alice", Create("communities/beats/users/alice",
                       With(kProducerProfile, "communityRole", R"("beats")")),
                                                                      kDenied, "no category"},
      {"bob",   Create(singers + "alice", kSingerProfile),            kDenied},
      {"",      Create(singers + "alice", kSingerProfile),            kDenied},
      {"alice", Remove(singers + "alice"),                            kAllowed},
      {"bob",   Remove(singers + "alice"),                            kDenied},
      {"",      Remove(singers + "alice"),                            kDenied},

      // Swipes.
      {"alice", List(singers + "alice/swipes"),                       kAllowed},
      {"alice", Get(singers + "bob/swipes/alice"),                    kAllowed, "swipe about me"},
      {"alice", Get(singers + "bob/swipes/carol"),                    kDenied},
      {"bob",   List(singers + "alice/swipes"),                       kDenied},
      {"",      Get(singers + "bob/swipes/alice"),                    kDenied},
      {"alice", Create(kAliceSwipesBob, kLike),                       kAllowed},
      {"alice", Create(singers + "alice/swipes/carol", kPass),        kAllowed, "swipe again"},
      {"alice", Create(kAliceSwipesBob, R"({"liked": "yes"})"),       kDenied},
      {"alice", Create(kAliceSwipesBob, R"({"liked": true, "at": 1})"),
                                                                      kDenied},
      {"alice", Create(singers + "alice/swipes/alice", kLike),        kDenied, "self"},
      {"alice", Create("communities/beats/users/alice/swipes/bob", kLike),
                                                                      kDenied, "no category"},
      {"bob",   Create(kAliceSwipesBob, kLike),                       kDenied},
      {"",      Create(kAliceSwipesBob, kLike),                       kDenied},
      {"alice", Remove(singers + "alice/swipes/carol"),               kDenied},

      // Matches: bob liked alice; alice's like travels in the same commit as each record.
      {"alice", Commit({Set(kAliceSwipesBob, kLike),
                        Set(singers + "alice/matches/bob", kMatchOfBob)}),
                                                                      kAllowed},
      {"alice", Commit({Set(kAliceSwipesBob, kLike),
                        Set(singers + "bob/matches/alice", kMatchOfAlice)}),
                                                                      kAllowed},
      {"alice", Commit({Set(kAliceSwipesBob, kLike),
                        Set("users/alice/matches/bob", kMatchOfBob)}),
                                                                      kAllowed},
      {"alice", Commit({Set(kAliceSwipesBob, kLike),
                        Set("users/bob/matches/alice", kMatchOfAlice)}),
                                                                      kAllowed},
      {"alice", Create("users/bob/matches/alice", kMatchOfAlice),     kDenied, "no own like"},
      {"alice", Commit({Set(kAliceSwipesBob, kPass),
                        Set("users/bob/matches/alice", kMatchOfAlice)}),
                                                                      kDenied, "a pass"},
      {"alice", Create("users/carol/matches/alice", kMatchOfAlice),   kDenied, "carol passed"},
      {"alice", Create("users/alice/matches/carol",
                       With(kMatchOfBob, "uid", R"("carol")")),       kDenied, "carol passed"},
      {"carol", Create("users/bob/matches/alice", kMatchOfAlice),     kDenied, "not a party"},
      {"alice", Commit({Set(kAliceSwipesBob, kLike),
                        Set("users/bob/matches/alice",
                            With(kMatchOfAlice, "category", R"("producers")"))}),
                                                                      kDenied},
      {"alice", Commit({Set(kAliceSwipesBob, kLike),
                        Set("users/bob/matches/alice",
                            With(kMatchOfAlice, "uid", R"("carol")"))}),
                                                                      kDenied},
      {"alice", Commit({Set(kAliceSwipesBob, kLike),
                        Set("users/bob/matches/alice",
                            With(kMatchOfAlice, "note", R"("x")"))}), kDenied},
      {"dave",  Create("users/alice/matches/dave", kMatchOfDave),     kAllowed, "overwrite"},
      {"alice", Create(singers + "alice/matches/dave", kMatchOfDave), kAllowed},
      {"alice", Remove("users/alice/matches/dave"),                   kDenied},
      {"alice", List("users/alice/matches"),                          kAllowed},
      {"alice", ListWhere("users/alice/matches", "category", R"("singers")"),
                                                                      kAllowed},
      {"alice", Get(singers + "alice/matches/dave"),                  kAllowed},
      {"dave",  Get("users/alice/matches/dave"),                      kDenied},
      {"dave",  Get(singers + "alice/matches/dave"),                  kDenied},
      {"",      List("users/alice/matches"),                          kDenied},

      // Chat records.
      {"alice", List("users/alice/chats"),                            kAllowed},
      {"bob",   Get("users/alice/chats/bob"),                         kAllowed, "typing flag"},
      {"bob",   Get("users/carol/chats/bob"),                         kAllowed, "absent"},
      {"carol", Get("users/alice/chats/bob"),                         kDenied},
      {"",      Get("users/alice/chats/bob"),                         kDenied},
      {"dave",  Commit({Merge("users/alice/chats/dave", "{}")}),      kAllowed, "send step 1"},
      {"dave",  Commit({Merge("users/dave/chats/alice", "{}")}),      kAllowed},
      {"carol", Commit({Merge("users/alice/chats/carol", "{}")}),     kDenied, "no match"},
      {"carol", Commit({Merge("users/carol/chats/alice", "{}")}),     kDenied, "no match"},
      {"bob",   Commit({Merge("users/alice/chats/bob", "{}")}),       kAllowed},
      {"bob",   Commit({ServerTime(Update("users/alice/chats/bob",
                                          R"({"lastMessage": "yo", "hasSeen": false})"),
                                   "lastMessageDate")}),              kAllowed, "send step 3"},
      {"bob",   Change("users/bob/chats/alice", kLastMessage),        kAllowed},
      {"bob",   Change("users/alice/chats/bob", R"({"hasSeen": true})"),
                                                                      kDenied},
      {"bob",   Change("users/alice/chats/bob", R"({"isTyping": true})"),
                                                                      kDenied},
      {"bob",   Create("users/alice/chats/bob", R"({"lastMessage": "x"})"),
                                                                      kDenied, "overwrite"},
      {"carol", Change("users/alice/chats/bob", kLastMessage),        kDenied},
      {"alice", Change("users/alice/chats/bob", R"({"isTyping": true})"),
                                                                      kAllowed},
      {"alice", Change("users/alice/chats/bob", R"({"isRecording": false})"),
                                                                      kAllowed},
      {"alice", Change("users/alice/chats/bob", R"({"hasSeen": true})"),
                                                                      kAllowed, "mark read"},
      {"alice", Change("users/alice/chats/bob", R"({"isTyping": "yes"})"),
                                                                      kDenied},
      {"alice", Change("users/alice/chats/bob", R"({"lastMessageDate": 5})"),
                                                                      kDenied},
      {"alice", Change("users/alice/chats/bob", R"({"muted": true})"),
                                                                      kDenied},
      {"",      Change("users/alice/chats/bob", R"({"isTyping": true})"),
                                                                      kDenied},
      {"alice", Remove("users/alice/chats/bob"),                      kAllowed},
      {"bob",   Remove("users/alice/chats/bob"),                      kDenied},

      // Messages.
      {"alice", List("users/alice/chats/bob/chat"),                   kAllowed},
      {"bob",   List("users/alice/chats/bob/chat"),                   kAllowed, "other copy"},
      {"carol", List("users/alice/chats/bob/chat"),                   kDenied},
      {"",      List("users/alice/chats/bob/chat"),                   kDenied},
      {"bob",   Create("users/alice/chats/bob/chat/m2", kBobsMessage),
                                                                      kAllowed},
      {"bob",   Create("users/bob/chats/alice/chat/m2", kBobsMessage),
                                                                      kAllowed},
      {"bob",   Commit({ServerTime(Set("users/alice/chats/bob/chat/m2",
                                       With(kBobsMessage, "timestamp", "null")),
                                   "timestamp")}),                    kAllowed},
      {"bob",   Create("users/alice/chats/bob/chat/m2", voice_memo),  kAllowed},
      {"bob",   Create("users/alice/chats/bob/chat/m2",
                       With(kBobsMessage, "senderID", R"("alice")")), kDenied},
      {"bob",   Create("users/alice/chats/bob/chat/m3", kBobsMessage),
                                                                      kDenied, "id differs"},
      {"bob",   Create("users/alice/chats/bob/chat/m2",
                       With(kBobsMessage, "read", "true")),           kDenied},
      {"carol", Create("users/alice/chats/bob/chat/m2",
                       With(kBobsMessage, "senderID", R"("carol")")), kDenied},
      {"carol", Create("users/carol/chats/alice/chat/m2",
                       With(kBobsMessage, "senderID", R"("carol")")), kDenied, "no match"},
      {"",      Create("users/alice/chats/bob/chat/m2", kBobsMessage),
                                                                      kDenied},
      {"alice", Create("users/alice/chats/bob/chat/m1",
                       With(With(kBobsMessage, "id", R"("m1")"),
                            "senderID", R"("alice")")),               kAllowed, "sent again"},
      {"bob",   Create("users/alice/chats/bob/chat/m1",
                       With(With(kBobsMessage, "id", R"("m1")"),
                            "senderID", R"("bob")")),                 kDenied, "alice's message"},
      {"alice", Remove("users/alice/chats/bob/chat/m1"),              kAllowed, "Delete All"},
      {"alice", Remove("users/bob/chats/alice/chat/m1"),              kDenied},
      {"bob",   Remove("users/alice/chats/bob/chat/m1"),              kDenied},

      // The producer's entry and copies.
      {"ava",   Get("beats/user_beats/users/ava"),                    kAllowed},
      {"bob",   Get("beats/user_beats/users/ava"),                    kDenied},
      {"carol", Create("beats/user_beats/users/carol", "{}"),         kAllowed},
      {"carol", Create("beats/user_beats/users/carol", R"({"x": 1})"),
                                                                      kDenied},
      {"bob",   Create("beats/user_beats/users/carol", "{}"),         kDenied},
      {"ava",   Commit({Merge("beats/user_beats/users/ava", "{}")}),  kAllowed},
      {"ava",   Remove("beats/user_beats/users/ava"),                 kDenied},
      {"ava",   List("beats/user_beats/users/ava/beats"),             kAllowed},
      {"bob",   List("beats/user_beats/users/ava/beats"),             kDenied},
      {"",      List("beats/user_beats/users/ava/beats"),             kDenied},
      {"ava",   Create(ava_beats + "b2", kBeat),                      kAllowed},
      {"ava",   Commit({ServerTime(Set(ava_beats + "b2", kBeat),
                                   "date_added")}),                   kAllowed},
      {"bob",   Create(ava_beats + "b2", kBeat),                      kDenied},
      {"ava",   Create(ava_beats + "b3", kBeat),                      kDenied, "id differs"},
      {"ava",   Create(ava_beats + "b2",
                       With(kBeat, "uid", R"("bob")")),               kDenied},
      {"ava",   Create(ava_beats + "b2",
                       With(kBeat, "streams", "5")),                  kDenied},
      {"ava",   Create(ava_beats + "b2",
                       With(kBeat, "likes", R"(["bob"])")),           kDenied},
      {"ava",   Create(ava_beats + "b2",
                       With(kBeat, "price", "5")),                    kDenied},
      {"ava",   Change(ava_beats + "b1", R"({"title": "X"})"),        kDenied},
      {"bob",   Commit({ArrayUnion(ava_beats + "b1", "likes",
                                   R"(["bob"])")}),                   kAllowed},
      {"ava",   Remove(ava_beats + "b1"),                             kAllowed},
      {"bob",   Remove(ava_beats + "b1"),                             kDenied},

      // Central and genre copies.
      {"bob",   Get("beats/beats/beats/b1"),                          kAllowed},
      {"bob",   Get("beats/beats/beats/b9"),                          kAllowed, "absent"},
      {"bob",   List("beats/Pop/beats"),                              kAllowed},
      {"",      Get("beats/beats/beats/b1"),                          kDenied},
      {"",      List("beats/Pop/beats"),                              kDenied},
      {"ava",   Create("beats/beats/beats/b2", kBeat),                kAllowed},
      {"ava",   Create("beats/Pop/beats/b2", kBeat),                  kAllowed},
      {"ava",   Create("beats/R&B/beats/b2", kBeat),                  kAllowed},
      {"ava",   Create("beats/Rock/beats/b2", kBeat),                 kDenied, "not its genre"},
      {"ava",   Create("beats/user_beats/beats/b2",
                       With(kBeat, "genres", R"(["user_beats"])")),   kDenied, "not a genre"},
      {"bob",   Create("beats/beats/beats/b2", kBeat),                kDenied},
      {"",      Create("beats/beats/beats/b2", kBeat),                kDenied},
      {"carol", Commit({ArrayUnion("beats/beats/beats/b1", "likes", R"(["carol"])")}),
                                                                      kAllowed},
      {"carol", Commit({ArrayUnion("beats/Pop/beats/b1", "likes", R"(["carol"])")}),
                                                                      kAllowed},
      {"bob",   Commit({ArrayRemove("beats/beats/beats/b1", "likes", R"(["bob"])")}),
                                                                      kAllowed},
      {"carol", Commit({ArrayUnion("beats/beats/beats/b1", "likes", R"(["dave"])")}),
                                                                      kDenied},
      {"carol", Commit({ArrayRemove("beats/Pop/beats/b1", "likes", R"(["bob"])")}),
                                                                      kDenied},
      {"bob",   Change("beats/beats/beats/b1", R"({"likes": "bob"})"),
                                                                      kDenied},
      {"bob",   Commit({Increment("beats/beats/beats/b1", "streams", 1)}),
                                                                      kDenied},
      {"",      Commit({ArrayUnion("beats/beats/beats/b1", "likes", R"([""])")}),
                                                                      kDenied},
      {"ava",   Remove("beats/beats/beats/b1"),                       kAllowed},
      {"ava",   Remove("beats/Pop/beats/b1"),                         kAllowed},
      {"bob",   Remove("beats/beats/beats/b1"),                       kDenied},
      {"bob",   Remove("beats/Pop/beats/b1"),                         kDenied},

      // Like markers.
      {"bob",   List(markers + "bob/beats"),                          kAllowed},
      {"carol", List(markers + "bob/beats"),                          kDenied},
      {"",      Get(markers + "bob/beats/b1"),                        kDenied},
      {"carol", Create(markers + "carol/beats/b1", kMarker),          kAllowed},
      {"carol", Create(markers + "carol/beats/b1", R"({"likedDate": 1})"),
                                                                      kDenied},
      {"carol", Create(markers + "bob/beats/b1", kMarker),            kDenied},
      {"bob",   Remove(markers + "bob/beats/b1"),                     kAllowed},
      {"ava",   Remove(markers + "bob/beats/b1"),                     kAllowed, "producer"},
      {"carol", Remove(markers + "bob/beats/b1"),                     kDenied},
      {"carol", Remove(markers + "bob/beats/gone"),                   kAllowed, "beat deleted"},
      {"",      Remove(markers + "bob/beats/gone"),                   kDenied},

      // Requests.
      {"ava",   List(ava_beats + "b1/requests"),                      kAllowed},
      {"bob",   Get(requests + "bob"),                                kAllowed},
      {"carol", List(ava_beats + "b1/requests"),                      kDenied},
      {"",      List(ava_beats + "b1/requests"),                      kDenied},
      {"dave",  Create(requests + "dave", RequestBy("dave", "Dave")), kAllowed},
      {"bob",   Create(requests + "bob", kRequest),                   kAllowed, "again"},
      {"dave",  Create(requests + "dave",
                       With(RequestBy("dave", "Dave"), "requestID", R"("bob")")),
                                                                      kDenied},
      {"carol", Create(requests + "carol", RequestBy("carol", "Carol")),
                                                                      kDenied, "not Gold"},
      {"bob",   Create(requests + "bob",
                       With(kRequest, "email", R"("ava@example.com")")),
                                                                      kDenied},
      {"bob",   Create(requests + "bob",
                       With(kRequest, "producerID", R"("carol")")),   kDenied},
      {"bob",   Create(requests + "bob",
                       With(kRequest, "offer", "100")),               kDenied},
      {"bob",   Create(ava_beats + "b9/requests/bob",
                       With(kRequest, "beatID", R"("b9")")),          kDenied, "no such beat"},
      {"dave",  Create(requests + "bob", kRequest),                   kDenied},
      {"ava",   Create(requests + "ava", RequestBy("ava", "Ava")),   kDenied, "own beat"},
      {"",      Create(requests + "bob", kRequest),                   kDenied},
      {"bob",   Remove(requests + "bob"),                             kDenied},
  });
  // clang-format on
}

}  // namespace
}  // namespace lyravine::rules::testing
