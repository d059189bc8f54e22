/*
 * Tests the access rules for an artist's Inner Circle: hub config, drops, exclusive songs, votes
 * with their ballots, and diary posts with their reactions. Each test builds a RuleCaseRunner from
 * a JSON seed of documents keyed by path. The main test checks a table of cases, each a caller uid
 * ("" for signed out), a request, the expected outcome and an optional label. The helpers above it
 * build multi-write commits the way the client's transactions and batches write them. Later tests
 * commit for real, one after another or concurrently, and read stored fields back to check the
 * counters the rules guard.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rules/rule_case_runner.h"

namespace lyravine::rules::testing {
namespace {

using Kind = docs::FieldTransform::Kind;

// ava's Inner Circle: pam and pia are premium fans (pia has voted and reacted), fred is a plain
// fan, bob supports nobody.
constexpr std::string_view kInnerCircleSeed = R"json({
  "users/ava/fans/pam": {"tier": "premium"},
  "users/ava/fans/pia": {"tier": "premium"},
  "users/ava/fans/fred": {"tier": "fan"},
  "users/ava/premiumHub/config": {"accentColorHex": "#D40537", "headerImageURL": "h.jpg"},
  "users/ava/premiumDrops/d1": {"id": "d1", "title": "Vinyl", "description": "",
    "imageURLs": ["a.jpg"], "price": 20, "orderLink": "", "date": {"$timestamp": 1},
    "isActive": true, "ownerUID": "ava"},
  "users/ava/premiumSongs/s1": {"title": "Secret", "date_added": {"$timestamp": 1}},
  "users/ava/premiumVotes/v1": {"question": "Next?", "options": ["A", "B", "C"],
    "createdAt": {"$timestamp": 2}, "isActive": true, "totalVotes": 1,
    "counts": {"0": 1, "1": 0, "2": 0}, "createdBy": "ava"},
  "users/ava/premiumVotes/v1/votes/pia": {"selectedIndex": 0, "votedAt": {"$timestamp": 3}},
  "users/ava/premiumVotes/v2": {"question": "Old?", "options": ["A", "B"],
    "createdAt": {"$timestamp": 1}, "isActive": false, "totalVotes": 0,
    "counts": {"0": 0, "1": 0}, "createdBy": "ava"},
  "users/ava/studioDiaries/post1": {"type": "text", "text": "Day one", "caption": "",
    "authorId": "ava", "createdAt": {"$timestamp": 4},
    "reactionCounts": {"🔥": 1, "🎧": 0, "🖤": 0, "✨": 0}},
  "users/ava/studioDiaries/post1/reactions/pia": {"selected": ["🔥"]},
  "innerCircleSummaries/ava": {"hasDrops": true}
})json";

// Paths into the seed. The three `kNew...Path` constants name documents the seed lacks, so Create
// cases against them start from an empty document.
constexpr std::string_view kConfig = "users/ava/premiumHub/config";
constexpr std::string_view kDrop = "users/ava/premiumDrops/d1";
// The last segment "d2" equals the `id` inside kNewDrop, and the "id differs" case expects a
// denial when the same body is created at d3.
constexpr std::string_view kNewDropPath = "users/ava/premiumDrops/d2";
constexpr std::string_view kVote = "users/ava/premiumVotes/v1";
constexpr std::string_view kClosedVote = "users/ava/premiumVotes/v2";
constexpr std::string_view kNewVotePath = "users/ava/premiumVotes/v3";
constexpr std::string_view kPiaBallot = "users/ava/premiumVotes/v1/votes/pia";
constexpr std::string_view kPost = "users/ava/studioDiaries/post1";
constexpr std::string_view kNewPostPath = "users/ava/studioDiaries/post2";
constexpr std::string_view kReactions = "users/ava/studioDiaries/post1/reactions";

// A drop body the rules accept from ava. Many cases pass it through With with one field name and a
// JSON value to probe a single constraint, such as pictures, price, orderLink or description.
constexpr std::string_view kNewDrop = R"json({"id": "d2", "title": "Shirt",
  "description": "", "imageURLs": ["b.jpg"], "price": 30, "orderLink": "",
  "date": {"$timestamp": 5}, "isActive": true, "ownerUID": "ava"})json";
// An open vote with two answers and zero counts keyed by answer index "0" and "1". The cases
// expect a creation to be refused when any count or totalVotes is not zero.
constexpr std::string_view kNewVote = R"json({"question": "Tour?", "options": ["Yes", "No"],
  "createdAt": {"$timestamp": 5}, "isActive": true, "totalVotes": 0,
  "counts": {"0": 0, "1": 0}, "createdBy": "ava"})json";
// Four pictures is the most a drop may carry. This list is expected to pass, while kFivePictures
// is expected to be denied.
constexpr std::string_view kFourPictures = R"(["1.jpg", "2.jpg", "3.jpg", "4.jpg"])";
constexpr std::string_view kFivePictures = R"(["1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"])";
// Six answers is the most a vote may offer. `counts` carries one zero per index 0 to 5 so that
// only the answer count differs from kSevenAnswers.
constexpr std::string_view kSixAnswers = R"json({"question": "Which?",
  "options": ["A", "B", "C", "D", "E", "F"], "createdAt": {"$timestamp": 5}, "isActive": true,
  "totalVotes": 0, "counts": {"0": 0, "1": 0, "2": 0, "3": 0, "4": 0, "5": 0},
  "createdBy": "ava"})json";
constexpr std::string_view kSevenAnswers = R"json({"question": "Which?",
  "options": ["A", "B", "C", "D", "E", "F", "G"], "createdAt": {"$timestamp": 5},
  "isActive": true, "totalVotes": 0,
  "counts": {"0": 0, "1": 0, "2": 0, "3": 0, "4": 0, "5": 0, "6": 0}, "createdBy": "ava"})json";
// An image post whose reaction counts start at zero for the same four kinds the seeded post uses.
// A count that does not start at zero, such as {"🔥": 5}, is expected to be refused.
constexpr std::string_view kNewPost = R"json({"type": "image", "mediaURL": "m.jpg",
  "caption": "", "authorId": "ava", "createdAt": {"$timestamp": 6},
  "reactionCounts": {"🔥": 0, "🎧": 0, "🖤": 0, "✨": 0}})json";

// Joins with one slash and adds no check of its own: Under(kReactions, "pia") gives
// "users/ava/studioDiaries/post1/reactions/pia".
std::string Under(std::string_view parent, std::string_view id) {
  return std::string(parent) + "/" + std::string(id);
}

// A choice as the voting transaction writes it: the ballot and the counter steps.
Request Vote(std::string_view vote, std::string_view uid, int index,
             std::vector<std::pair<std::string, int64_t>> steps) {
  // Starts from a plain update of the vote document and folds each step in as an increment
  // transform. With no steps the commit carries a bare update, which is the "ballot alone" case.
  docs::Write counts = Update(vote);
  for (const auto& [field, by] : steps) {
    // Reassigning `counts` makes transforms accumulate. The steps {{"counts.0", -1}, {"counts.2",
    // 1}} give one update with two increments.
    counts = Transform(counts, field, Kind::kIncrement, Value(by));
  }
  // Built by concatenation, so index 2 gives {"votedAt": {"$timestamp": 9}, "selectedIndex": 2}.
  // The index is not checked here, so the case for answer 3 on a three-answer vote reaches the
  // rules.
  std::string ballot =
      R"({"votedAt": {"$timestamp": 9}, "selectedIndex": )" + std::to_string(index) + "}";
  // The ballot lands at `<vote>/votes/<uid>`, and both writes go in one commit. The uid in the
  // path is independent of the caller, which lets "another's ballot" test pam writing pia's
  // ballot.
  return Commit({Set(Under(vote, "votes/" + std::string(uid)), ballot), counts});
}

// The fan's reaction record with `kind` merged in (on) or taken out (off).
docs::Write Selection(std::string_view uid, std::string_view kind, bool on) {
  // Merges an empty object so the record is made if absent, then adds or removes the one kind in
  // `selected`. For "🔥" the array value is ["🔥"].
  return Transform(Merge(Under(kReactions, uid), "{}"), "selected",
                   on ? Kind::kArrayUnion : Kind::kArrayRemove,
                   V(R"([")" + std::string(kind) + R"("])"));
}

// Always targets the seeded post kPost, with a dotted field such as "reactionCounts.🎧". A negative
// step decrements.
docs::Write Count(std::string_view kind, int64_t step) {
  return Increment(kPost, "reactionCounts." + std::string(kind), step);
}

// A reaction as the feed's batch writes it: the selection and its count, moved together.
Request React(std::string_view uid, std::string_view kind, int64_t step) {
  // The sign of `step` picks the selection change: 1 turns the kind on, -1 turns it off. A step of
  // 0 goes to the remove branch, because only a positive step means on.
  return Commit({Selection(uid, kind, step > 0), Count(kind, step)});
}

// Returns a default Value when the read fails, the document is absent or the field is missing. A
// test comparing against a default Value therefore cannot tell these cases apart.
Value StoredField(docs::Database& database, std::string_view path, std::string_view field) {
  Result<docs::DocumentRead> read = database.Get(P(path));
  if (!read.ok() || !read->document) return Value();
  const Value* value = GetField(read->document->fields, F(field));
  return value != nullptr ? *value : Value();
}

TEST(InnerCircleRulesTest, EveryCollectionAndFlow) {
  // The seed holds pam and pia as premium fans, fred as a plain fan and bob with no fan record.
  // The hub, summary, drop and song cases lean on these roles.
  RuleCaseRunner runner(kInnerCircleSeed);
  // A merge of one known field plus a server timestamp on `updatedAt` is allowed. A merge of the
  // unknown "theme", or a Create that carries only the accent and so drops the seeded header
  // image, is expected to be denied.
  const docs::Write accent = Transform(Merge(kConfig, R"({"accentColorHex": "#00FF00"})"),
                                       "updatedAt", Kind::kServerTimestamp);
  // zed has no config in the seed. The cases expect zed to read his own absent config and create
  // it, while ava may not merge into it.
  const std::string zed_config = "users/zed/premiumHub/config";
  // clang-format off
  runner.ExpectAll({
      // The hub's public summary: anyone reads it, only the service writes it.
      {"",     Get("innerCircleSummaries/ava"),                                     kAllowed},
      {"bob",  Get("innerCircleSummaries/ava"),                                     kAllowed},
      {"bob",  List("innerCircleSummaries"),                                        kDenied},
      {"ava",  Create("innerCircleSummaries/ava", R"({"hasDrops": true})"),         kDenied},
      {"ava",  Remove("innerCircleSummaries/ava"),                                  kDenied},
      // Hub configuration: the artist and premium fans read; the artist merges.
      {"ava",  Get(kConfig),                                                        kAllowed},
      {"pam",  Get(kConfig),                                                        kAllowed},
      {"fred", Get(kConfig),                                                        kDenied, "plain fan"},
      {"bob",  Get(kConfig),                                                        kDenied},
      {"",     Get(kConfig),                                                        kDenied},
      {"zed",  Get(zed_config),                                                     kAllowed, "absent, own"},
      {"ava",  Commit({accent}),                                                    kAllowed},
      {"zed",  Create(zed_config, R"({"backgroundColor": "gold"})"),                kAllowed},
      {"ava",  Create(kConfig, R"({"accentColorHex": "#00FF00"})"),                 kDenied, "drops the header"},
      {"ava",  Commit({Merge(kConfig, R"({"theme": "x"})")}),                       kDenied, "unknown field"},
      {"pam",  Commit({Merge(kConfig, R"({"accentColorHex": "#000000"})")}),        kDenied},
      {"ava",  Commit({Merge(zed_config, R"({"accentColorHex": "#111111"})")}),     kDenied},
      {"ava",  Remove(kConfig),                                                     kDenied},
      {"ava",  Get("users/ava/premiumHub/other"),                                   kDenied},
      // Drops: read inside the circle; the artist publishes and deletes.
      {"pam",  ListWhere("users/ava/premiumDrops", "isActive", "true"),             kAllowed},
      {"pam",  Get(kDrop),                                                          kAllowed},
      {"fred", ListWhere("users/ava/premiumDrops", "isActive", "true"),             kDenied},
      {"",     Get(kDrop),                                                          kDenied},
      {"ava",  Create(kNewDropPath, kNewDrop),                                      kAllowed},
      {"ava",  Create("users/ava/premiumDrops/d3", kNewDrop),                       kDenied, "id differs"},
      {"ava",  Create(kNewDropPath, With(kNewDrop, "ownerUID", R"("pam")")),        kDenied},
      {"ava",  Create(kNewDropPath, With(kNewDrop, "isActive", "false")),           kDenied},
      {"pam",  Create(kNewDropPath, With(kNewDrop, "ownerUID", R"("pam")")),        kDenied},
      {"ava",  Create(kNewDropPath, With(kNewDrop, "imageURLs", "[]")),              kDenied, "no picture"},
      {"ava",  Create(kNewDropPath, With(kNewDrop, "imageURLs", kFourPictures)),    kAllowed},
      {"ava",  Create(kNewDropPath, With(kNewDrop, "imageURLs", kFivePictures)),    kDenied, "five pictures"},
      {"ava",  Create(kNewDropPath, With(kNewDrop, "imageURLs", R"(["a", 1])")),    kDenied},
      {"ava",  Create(kNewDropPath, With(kNewDrop, "price", "12.5")),               kAllowed},
      {"ava",  Create(kNewDropPath, With(kNewDrop, "price", "0")),                  kAllowed},
      {"ava",  Create(kNewDropPath, With(kNewDrop, "price", R"({"$double": "NaN"})")), kDenied, "NaN"},
      {"ava",  Create(kNewDropPath, With(kNewDrop, "price", R"({"$double": "Infinity"})")), kDenied},
      {"ava",  Create(kNewDropPath, With(kNewDrop, "price", "-1")),                 kDenied, "negative"},
      {"ava",  Create(kNewDropPath, With(kNewDrop, "price", R"("20")")),            kDenied, "text"},
      {"ava",  Create(kNewDropPath, With(kNewDrop, "orderLink", R"("https://shop.example/x")")), kAllowed},
      {"ava",  Create(kNewDropPath, With(kNewDrop, "orderLink", R"("HTTP://shop.example")")), kAllowed},
      {"ava",  Create(kNewDropPath, With(kNewDrop, "orderLink", R"j("javascript:alert(1)")j")), kDenied},
      {"ava",  Create(kNewDropPath, With(kNewDrop, "orderLink", R"j("javascript://x%0Aalert(1)")j")), kDenied},
      {"ava",  Create(kNewDropPath, With(kNewDrop, "orderLink", R"("https://")")),  kDenied, "no host"},
      {"ava",  Create(kNewDropPath, With(kNewDrop, "orderLink", R"("shop.example")")), kDenied},
      {"ava",  Create(kNewDropPath, With(kNewDrop, "description", "null")),         kDenied},
      {"ava",  Change(kDrop, R"({"isActive": false})"),                             kDenied},
      {"ava",  Remove(kDrop),                                                       kAllowed},
      {"pam",  Remove(kDrop),                                                       kDenied},
      // Exclusive songs: read inside the circle, written by the service.
      {"pam",  List("users/ava/premiumSongs"),                                      kAllowed},
      {"ava",  Get("users/ava/premiumSongs/s1"),                                    kAllowed},
      {"fred", List("users/ava/premiumSongs"),                                      kDenied},
      {"ava",  Create("users/ava/premiumSongs/s2", R"({"title": "New"})"),          kDenied},
      // Votes: the artist creates open votes with zero counts and closes them.
      {"pam",  ListWhere("users/ava/premiumVotes", "isActive", "true"),             kAllowed},
      {"bob",  List("users/ava/premiumVotes"),                                      kDenied},
      {"ava",  Create(kNewVotePath, kNewVote),                                      kAllowed},
      {"ava",  Create(kNewVotePath, With(kNewVote, "counts", R"({"0": 0, "1": 4})")), kDenied},
      {"ava",  Create(kNewVotePath, With(kNewVote, "options", R"(["Only"])")),      kDenied},
      {"ava",  Create(kNewVotePath, kSixAnswers),                                   kAllowed},
      {"ava",  Create(kNewVotePath, kSevenAnswers),                                 kDenied, "seven answers"},
      {"ava",  Create(kNewVotePath, With(kNewVote, "options", R"(["Yes", " \t"])")), kDenied, "blank answer"},
      {"ava",  Create(kNewVotePath, With(kNewVote, "question", R"(" ab\u3000")")),   kDenied, "two characters"},
      {"ava",  Create(kNewVotePath, With(kNewVote, "question", R"("  abc ")")),     kAllowed},
      {"ava",  Create(kNewVotePath, With(kNewVote, "question", R"("🔥🎧")")),        kAllowed, "four UTF-16 units"},
      {"ava",  Create(kNewVotePath, With(kNewVote, "totalVotes", "3")),             kDenied},
      {"ava",  Create(kNewVotePath, With(kNewVote, "createdBy", R"("pam")")),       kDenied},
      {"pam",  Create(kNewVotePath, With(kNewVote, "createdBy", R"("pam")")),       kDenied},
      {"ava",  Change(kVote, R"({"isActive": false})"),                             kAllowed},
      {"ava",  Change(kClosedVote, R"({"isActive": true})"),                        kDenied, "closing is final"},
      {"pam",  Change(kVote, R"({"isActive": false})"),                             kDenied},
      {"ava",  Change(kVote, R"({"counts.2": 5})"),                                 kDenied},
      {"ava",  Remove(kVote),                                                       kDenied},
      // Choices: the ballot and exactly its counter steps in one transaction.
      {"pam",  Vote(kVote, "pam", 1, {{"counts.1", 1}, {"totalVotes", 1}}),         kAllowed},
      {"pam",  Vote(kVote, "pam", 1, {{"counts.1", 1}}),                            kDenied, "total kept"},
      {"pam",  Vote(kVote, "pam", 1, {{"counts.2", 1}, {"totalVotes", 1}}),         kDenied, "wrong answer"},
      {"pam",  Vote(kVote, "pam", 1, {{"counts.1", 2}, {"totalVotes", 2}}),         kDenied},
      {"pam",  Vote(kVote, "pam", 3, {{"counts.3", 1}, {"totalVotes", 1}}),         kDenied, "no such answer"},
      {"pam",  Vote(kVote, "pam", 1, {}),                                           kDenied, "ballot alone"},
      {"pam",  Commit({Increment(kVote, "totalVotes", 1)}),                         kDenied, "counts alone"},
      {"pia",  Vote(kVote, "pia", 2, {{"counts.0", -1}, {"counts.2", 1}}),          kAllowed, "changed choice"},
      {"pia",  Vote(kVote, "pia", 2, {{"counts.0", -1}, {"counts.2", 1}, {"totalVotes", 1}}), kDenied},
      {"pia",  Vote(kVote, "pia", 0, {{"counts.0", 1}}),                            kDenied, "same choice"},
      {"pam",  Vote(kVote, "pia", 1, {{"counts.1", 1}, {"totalVotes", 1}}),         kDenied, "another's ballot"},
      {"fred", Vote(kVote, "fred", 1, {{"counts.1", 1}, {"totalVotes", 1}}),        kDenied, "plain fan"},
      {"ava",  Vote(kVote, "ava", 1, {{"counts.1", 1}, {"totalVotes", 1}}),         kDenied, "the artist"},
      {"pam",  Vote(kClosedVote, "pam", 1, {{"counts.1", 1}, {"totalVotes", 1}}),   kDenied, "closed vote"},
      {"pia",  Remove(kPiaBallot),                                                  kDenied},
      // Ballots: each fan reads their own only.
      {"pia",  Get(kPiaBallot),                                                     kAllowed},
      {"pam",  Get("users/ava/premiumVotes/v1/votes/pam"),                          kAllowed, "absent, own"},
      {"pam",  Get(kPiaBallot),                                                     kDenied},
      {"ava",  List("users/ava/premiumVotes/v1/votes"),                             kDenied},
      {"fred", Get("users/ava/premiumVotes/v1/votes/fred"),                         kDenied},
      // Diary posts: the artist publishes with zero counts; the circle reads.
      {"pam",  List("users/ava/studioDiaries"),                                     kAllowed},
      {"ava",  Get(kPost),                                                          kAllowed},
      {"fred", List("users/ava/studioDiaries"),                                     kDenied},
      {"",     Get(kPost),                                                          kDenied},
      {"ava",  Create(kNewPostPath, kNewPost),                                      kAllowed},
      {"ava",  Create(kNewPostPath, With(kNewPost, "reactionCounts", R"({"🔥": 5})")), kDenied},
      {"ava",  Create(kNewPostPath, With(kNewPost, "type", R"("poll")")),           kDenied},
      {"ava",  Create(kNewPostPath, With(kNewPost, "authorId", R"("pam")")),        kDenied},
      {"pam",  Create(kNewPostPath, With(kNewPost, "authorId", R"("pam")")),        kDenied},
      {"ava",  Change(kPost, R"({"text": "Edited"})"),                              kDenied},
      {"ava",  Remove(kPost),                                                       kDenied},
      // Reactions: the fan's selection and one count, in one batch.
      {"pam",  React("pam", "🎧", 1),                                               kAllowed},
      {"pia",  React("pia", "🔥", -1),                                              kAllowed, "turned off"},
      {"pia",  React("pia", "🔥", 1),                                               kDenied, "already on"},
      {"pam",  Commit({Selection("pam", "🎧", true), Count("🖤", 1)}),              kDenied, "wrong count"},
      {"pam",  Commit({Selection("pam", "🎧", true), Count("🎧", 2)}),              kDenied},
      {"pam",  React("pam", "💩", 1),                                               kDenied, "unknown kind"},
      {"pam",  Commit({Count("🎧", 1)}),                                            kDenied, "count alone"},
      {"pam",  Commit({Selection("pam", "🎧", true)}),                              kDenied, "selection alone"},
      {"pam",  React("pia", "🎧", 1),                                               kDenied, "another's"},
      {"ava",  React("ava", "🎧", 1),                                               kDenied, "the author"},
      {"fred", React("fred", "🎧", 1),                                              kDenied, "plain fan"},
      {"pia",  Get(Under(kReactions, "pia")),                                       kAllowed},
      {"ava",  Get(Under(kReactions, "ava")),                                       kAllowed, "absent, own"},
      {"ava",  Get(Under(kReactions, "pia")),                                       kDenied},
      {"pam",  List(kReactions),                                                    kDenied},
      {"pia",  Remove(Under(kReactions, "pia")),                                    kDenied},
  });
  // clang-format on
}

// max keeps four drops, one of them no longer active: every drop document counts.
constexpr std::string_view kFullDropsSeed = R"json({
  "users/max/premiumDrops/m1": {"isActive": true, "ownerUID": "max"},
  "users/max/premiumDrops/m2": {"isActive": true, "ownerUID": "max"},
  "users/max/premiumDrops/m3": {"isActive": true, "ownerUID": "max"},
  "users/max/premiumDrops/m4": {"isActive": false, "ownerUID": "max"}
})json";

// Three nested With calls set `id` to the document id, `ownerUID` to "max" and the title.
// MaxDrop("m5") therefore matches the path users/max/premiumDrops/m5, which the "id differs" case
// shows the rules require.
std::string MaxDrop(std::string_view id) {
  return With(With(With(kNewDrop, "id", "\"" + std::string(id) + "\""), "ownerUID", R"("max")"),
              "title", R"("Poster")");
}

// max already holds four drops, and the inactive m4 still counts, so a fifth create is refused.
// Deleting m4 in the same commit is allowed whether the delete comes before or after the set. The
// limit is therefore judged on the documents the whole commit leaves, not on the order of its
// writes.
TEST(InnerCircleRulesTest, AFifthDropIsRefused) {
  RuleCaseRunner runner(kFullDropsSeed);
  // clang-format off
  runner.ExpectAll({
      {"max", Create("users/max/premiumDrops/m5", MaxDrop("m5")),                  kDenied, "fifth drop"},
      {"max", Commit({Delete("users/max/premiumDrops/m4"),
                      Set("users/max/premiumDrops/m5", MaxDrop("m5"))}),           kAllowed, "one replaced"},
      {"max", Commit({Set("users/max/premiumDrops/m5", MaxDrop("m5")),
                      Delete("users/max/premiumDrops/m4")}),                       kAllowed, "counted as left"},
  });
  // clang-format on
}

// Two uploads at once when three drops exist: the limit is counted as each commit leaves the
// store, so exactly one of them is stored.
TEST(InnerCircleRulesTest, TwoDropsAtOnceWhenThreeExistStoreOne) {
  // Same four-drop seed, but this test commits for real, so each commit changes what the next one
  // sees.
  RuleCaseRunner runner(kFullDropsSeed);
  // Deleting m4 leaves three drops, room for exactly one more under the four-drop limit.
  ASSERT_TRUE(runner.CommitAs("max", {Delete("users/max/premiumDrops/m4")}).ok());
  // Each call starts a commit on its own thread through std::launch::async. The runner is captured
  // by reference, so both futures must be resolved before `runner` goes out of scope, which the
  // get calls below ensure.
  auto publish = [&runner](std::string_view id) {
    return std::async(std::launch::async, [&runner, id] {
      return runner.CommitAs("max",
                             {Set("users/max/premiumDrops/" + std::string(id), MaxDrop(id))});
    });
  };
  // Both commits are launched before either is awaited, so they may race for the last free slot.
  std::future<Status> first = publish("n1");
  std::future<Status> second = publish("n2");
  const Status a = first.get();
  const Status b = second.get();
  // Exactly one commit must succeed. Both statuses go into the failure message so a double success
  // or double failure shows why.
  EXPECT_NE(a.ok(), b.ok()) << a.ToString() << " / " << b.ToString();
  // Picks the failing status: if `a` succeeded the loser is `b`, otherwise `a`. That status must
  // be a permission denial, not some other error.
  EXPECT_EQ((a.ok() ? b : a).code(), Code::kPermissionDenied);
  // The immediately invoked lambda builds an unfiltered query over the whole collection, so
  // inactive drops would be counted too.
  Result<std::vector<Document>> drops = runner.database().RunQuery([] {
    query::Query all;
    all.collection = P("users/max/premiumDrops");
    return all;
  }());
  ASSERT_TRUE(drops.ok()) << drops.status().ToString();
  // Three drops after the delete plus the one winning publish gives 4, whatever n1 or n2 won.
  EXPECT_EQ(drops->size(), 4U);
}

// A fan who picks answer 0 and then answer 1 is counted once, under the answer they hold.
TEST(InnerCircleRulesTest, ChangedChoiceMovesTheCount) {
  // The seed holds v1 with totalVotes 1 and counts {"0": 1, "1": 0, "2": 0} from pia's ballot for
  // answer 0.
  RuleCaseRunner runner(kInnerCircleSeed);
  // pam's first vote for answer 0 raises counts.0 to 2 and totalVotes to 2.
  const Request first = Vote(kVote, "pam", 0, {{"counts.0", 1}, {"totalVotes", 1}});
  // The commit is taken out of the Request so it can run as a real write that later calls build
  // on.
  ASSERT_TRUE(runner.CommitAs("pam", std::get<CommitRequest>(first).writes).ok());
  // A changed choice moves one count and leaves totalVotes alone: counts.0 goes from 2 back to 1
  // and counts.1 from 0 to 1.
  const Request second = Vote(kVote, "pam", 1, {{"counts.0", -1}, {"counts.1", 1}});
  ASSERT_TRUE(runner.CommitAs("pam", std::get<CommitRequest>(second).writes).ok());
  // totalVotes stays 2, pia's plus pam's, because the change of choice did not add to the total.
  EXPECT_EQ(StoredField(runner.database(), kVote, "totalVotes"), Value(2));
  EXPECT_EQ(StoredField(runner.database(), kVote, "counts"), V(R"({"0": 1, "1": 1, "2": 0})"));
}

// Turning a kind on and off again leaves its count where it was, and a second "on" of a kind
// already on is refused instead of counting twice.
TEST(InnerCircleRulesTest, ReactionOnAndOffKeepsTheCount) {
  // The seeded post has ✨ at 0, and pam has no reaction record yet, so the merge in Selection
  // creates it.
  RuleCaseRunner runner(kInnerCircleSeed);
  // The same two writes are sent twice, so the second attempt has the selection already holding ✨.
  const std::vector<docs::Write> on = {Selection("pam", "✨", true), Count("✨", 1)};
  ASSERT_TRUE(runner.CommitAs("pam", on).ok());
  // Denied because ✨ is already selected. Had it passed, the count would reach 2 for a single fan.
  EXPECT_EQ(runner.CommitAs("pam", on).code(), Code::kPermissionDenied);
  // Turning off removes ✨ and decrements the count in one commit, returning it from 1 to 0.
  ASSERT_TRUE(runner.CommitAs("pam", {Selection("pam", "✨", false), Count("✨", -1)}).ok());
  // The dotted name reads the ✨ entry inside the reactionCounts map.
  EXPECT_EQ(StoredField(runner.database(), kPost, "reactionCounts.✨"), Value(0));
  // Removing the only kind leaves an empty array, not a missing field, so the record survives the
  // off step.
  EXPECT_EQ(StoredField(runner.database(), Under(kReactions, "pam"), "selected"), V("[]"));
}

}  // namespace
}  // namespace lyravine::rules::testing
