/*
 * Checks AddAccountRules against one table of cases run over the seeded store kAccountSeed. Each
 * case pairs a caller and a request with the expected verdict and an optional label. The constants
 * and the With variants below supply the request bodies. A variant changes one field of a body
 * that passes, so each denied variant trips a single check in the rule it targets. The case groups
 * follow the order in which AddAccountRules adds its patterns, from the user record to the access
 * codes.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "rules/rule_case_runner.h"

namespace lyravine::rules::testing {
namespace {

using Kind = docs::FieldTransform::Kind;

// ava is an artist; alice supports her as a premium fan, follows her and is a Gold member; carol
// is a plain fan; bob has no relation to anyone.
constexpr std::string_view kAccountSeed = R"({
  "users/ava": {"uid": "ava", "name": "Ava", "isArtist": true, "libraryID": "lib-ava",
                "stripeAccountId": "acct_1", "createdAt": {"$timestamp": 1},
                "affiliateCode": "CODE1"},
  "users/alice": {"uid": "alice", "name": "Alice", "isArtist": false, "isGoldMember": true},
  "users/ava/fans/alice": {"tier": "premium", "became_at": {"$timestamp": 1}},
  "users/alice/fan_of/ava": {"tier": "premium"},
  "users/ava/fans/carol": {"tier": "fan"},
  "users/carol/fan_of/ava": {"tier": "fan"},
  "users/ava/fan_of/ava": {"artistID": "ava", "became_fan_at": {"$timestamp": 1}},
  "users/alice/following/ava": {"uid": "ava", "followed_at": {"$timestamp": 1}},
  "users/ava/followers/alice": {"uid": "alice", "followed_at": {"$timestamp": 1}},
  "users/ava/downloads/d1": {"songId": "s1"},
  "users/ava/user_has_listened_to/s1": {"songId": "s1"},
  "users/ava/notifications/1": {},
  "users/ava/notifications/1/1/n1": {"id": "n1", "senderUID": "alice", "tag": 1, "songID": "",
                                     "artistID": "ava", "hasSeen": false,
                                     "date": {"$timestamp": 1}},
  "users/ava/broadcasts/b1": {"broadcastID": "b1", "broadcastText": "Hi", "uid": "ava",
                              "date_added": {"$timestamp": 1}, "flames": ["carol"],
                              "hearts": [], "thumbs": [], "party": []},
  "affiliateCodes/CODE1": {"canBeUsed": true, "openAmountOfUses": 3},
  "passwords/open": {"used": false, "createdAt": {"$timestamp": 1}},
  "passwords/spent": {"used": true, "createdAt": {"$timestamp": 1}}
})";

// The seeded broadcast already holds carol in flames and nobody in the other three lists. Carol
// therefore has one reaction: a plain union into hearts would leave her in two lists, so held
// reaches 2 and ReactsToBroadcast denies it. Removing from flames and adding to hearts in one
// commit keeps held at 1 and passes.
constexpr std::string_view kB1 = "users/ava/broadcasts/b1";
// A registration body that passes WritesOwnUserRecord. Every field it sets has the type
// kUserFieldTypes names, and affiliateCode null passes as kTextOrNull. It sets none of the fields
// KeepsServiceFields guards, and uid equals the path's uid, bob.
constexpr std::string_view kBobRecord =
    R"({"uid": "bob", "name": "Bob", "name_lower": "bob", "isArtist": false,
        "pushEnabled": true, "allowsBookingRequests": false, "affiliateCode": null})";
// A following body: uid names the followed user, which is what IsFollowRecord wants under
// users/bob/following/ava. The same body under a followers path, or written by anyone but the
// follower, is denied.
constexpr std::string_view kFollowsAva = R"({"uid": "ava", "followed_at": {"$timestamp": 2}})";
// A followers body: uid must be the followerId of the path, here bob. Written under
// users/bob/following/ava it names the wrong user, so the "wrong uid" case is denied.
constexpr std::string_view kFollowedByBob = R"({"uid": "bob", "followed_at": {"$timestamp": 2}})";
// Passes WritesSelfSupportRecord only at users/bob/fan_of/bob with bob calling. There fanId equals
// artistId and artistID equals the caller. It sets only the two fields that rule allows, so it
// never carries a tier.
constexpr std::string_view kSelfSupport =
    R"({"artistID": "bob", "became_fan_at": {"$timestamp": 2}})";
// A follow notification that SendsNotification accepts under users/ava/notifications/1/1/n2 when
// bob sends it. The number 1 in tag equals '1' - '0' of the path tag. The path kind is also 1, id
// matches the path id n2, and senderUID is the caller. hasSeen false passes both !IsTrue and the
// boolean check.
constexpr std::string_view kFollowNote =
    R"({"id": "n2", "senderUID": "bob", "tag": 1, "songID": "", "artistID": "ava",
        "hasSeen": false, "date": {"$timestamp": 2}})";
// A post that passes PostsBroadcast at users/ava/broadcasts/b2 when ava writes it. All four
// reaction lists are empty, and broadcastID and uid match the path. broadcastText is only checked
// for being a string, so leading spaces and a newline are kept as sent.
constexpr std::string_view kPost =
    R"({"broadcastID": "b2", "broadcastText": "  New song\nout now", "uid": "ava",
        "date_added": {"$timestamp": 2}, "flames": [], "hearts": [], "thumbs": [],
        "party": []})";

// Every case runs through one ExpectAll call. An allowed case shows that a flow passes, and each
// denied case next to it shows which part of the rule refuses that write.
TEST(AccountRulesTest, EveryAccountFlowPassesAndNothingElse) {
  RuleCaseRunner runner(kAccountSeed);
  // senderUID names alice while bob calls, so FieldIsCaller fails.
  const std::string note_as_alice = With(kFollowNote, "senderUID", R"("alice")");
  // The id field no longer matches the path's notificationId n2, so the IsText check on id fails.
  const std::string note_wrong_id = With(kFollowNote, "id", R"("other")");
  // Tag 2 sent under path tag 1: IsWholeNumber compares the field with 1, so the write is denied.
  const std::string note_wrong_tag = With(kFollowNote, "tag", "2");
  // hasSeen true: a notification must start unseen, and !IsTrue refuses it.
  const std::string note_seen = With(kFollowNote, "hasSeen", "true");
  // songID holds an object instead of text, so IsTextOrAbsent fails; the case is labelled "not
  // text".
  const std::string note_odd_song = With(kFollowNote, "songID", R"({"big": [1, 2, 3]})");
  // An extra field outside the seven that OnlyChanged allows, so the write is denied.
  const std::string note_extra = With(kFollowNote, "priority", "1");
  // Tag 0 is used under path 0/0, so tag, kind and field all agree. It is still denied because '0'
  // is not in kClientNotificationTags.
  const std::string saved_note = With(kFollowNote, "tag", "0");
  // Tag 3 fails the same tag check: the service files new-fan notifications itself.
  const std::string new_fan_note = With(kFollowNote, "tag", "3");
  // Tag 4 is not in "126" either, so no client can file it.
  const std::string concert_note = With(kFollowNote, "tag", "4");
  // The author ava writes a post whose uid names alice. The uid field must equal the path uid, so
  // PostsBroadcast fails.
  const std::string post_as_alice = With(kPost, "uid", R"("alice")");
  // broadcastID b9 does not match the path's broadcastId b2.
  const std::string post_wrong_id = With(kPost, "broadcastID", R"("b9")");
  // A post that starts with a reaction fails IsEmptyListOrAbsent on flames.
  const std::string post_with_reaction = With(kPost, "flames", R"(["ava"])");
  // The client stamps expiresAt and sets used. The allowed cases add accessedAt as server time,
  // which meets SpendsAccessCode's third field. Sent through Change without it, IsTimestamp on
  // accessedAt fails. On passwords/spent, used is already true before the write, so the code
  // cannot be spent again.
  const std::string spend = R"({"used": true, "expiresAt": {"$timestamp": 900000000}})";
  // clang-format off
  runner.ExpectAll({
      // User record.
      {"",      Get("users/ava"),                                     kAllowed},
      {"",      ListWhere("users", "isArtist", "true"),               kAllowed},
      {"bob",   Create("users/bob", kBobRecord),                      kAllowed, "registration"},
      {"bob",   Commit({ServerTime(Set("users/bob", kBobRecord), "createdAt")}), kAllowed},
      {"bob",   Commit({Merge("users/bob", R"({"isGoldMember": true})")}), kDenied, "gold"},
      {"bob",   Create("users/bob", R"({"uid": "bob", "name": "Bob", "isGoldMember": false})"),
                kDenied, "registration with gold"},
      {"alice", Change("users/alice", R"({"isGoldMember": false})"),  kDenied, "gold given up"},
      {"alice", Commit({Transform(Update("users/alice"), "isGoldMember", Kind::kDelete)}), kDenied},
      {"alice", Change("users/alice", R"({"name": "Alice B"})"),      kAllowed, "gold kept"},
      {"bob",   Create("users/carol", R"({"name": "Carol"})"),        kDenied},
      {"",      Create("users/bob", kBobRecord),                      kDenied},
      {"bob",   Create("users/bob", R"({"uid": "alice"})"),           kDenied},
      {"bob",   Create("users/bob", R"({"libraryID": "lib-bob"})"),   kDenied},
      {"ava",   Change("users/ava", R"({"name": "Ava B", "name_lower": "ava b"})"), kAllowed},
      {"ava",   Change("users/ava", R"({"tag1": 3})"),                kAllowed, "seen counter"},
      {"ava",   Change("users/ava", R"({"isArtist": false, "artistName": ""})"), kAllowed},
      {"ava",   Commit({ArrayUnion("users/ava", "likedPlaylists", R"(["p1"])")}), kAllowed},
      {"ava",   Commit({ArrayRemove("users/ava", "pinnedSongs", R"(["s1"])")}), kAllowed},
      {"alice", Change("users/ava", R"({"name": "Mallory"})"),        kDenied},
      {"",      Change("users/ava", R"({"name": "Mallory"})"),        kDenied},
      {"ava",   Change("users/ava", R"({"isStripeOnboarded": true})"), kDenied},
      {"ava",   Change("users/ava", R"({"stripeAccountId": "acct_2"})"), kDenied},
      {"ava",   Change("users/ava", R"({"stripeCustomerId": "cus_1"})"), kDenied},
      {"ava",   Change("users/ava", R"({"libraryID": "lib-other"})"), kDenied},
      {"ava",   Change("users/ava", R"({"isHottestArtist": true})"),  kDenied},
      {"ava",   Change("users/ava", R"({"genres": ["Pop"]})"),        kDenied},
      {"ava",   Change("users/ava", R"({"photoURL": "x"})"),          kDenied},
      {"ava",   Change("users/ava", R"({"displayName": "x"})"),       kDenied},
      {"ava",   Commit({Transform(Update("users/ava"), "libraryID", Kind::kDelete)}), kDenied},
      {"ava",   Change("users/ava", R"({"affiliateCode": "GOLD"})"),  kDenied},
      {"ava",   Change("users/ava", R"({"uid": "bob"})"),             kDenied},
      {"bob",   Create("users/bob", R"({"email": "bob@example.com"})"), kAllowed, "own address"},
      {"bob",   Create("users/bob", R"({"email": "Bob@Example.com"})"), kAllowed, "as typed"},
      {"bob",   Create("users/bob", R"({"email": "alice@example.com"})"), kDenied,
                "someone else's address"},
      {"ava",   Change("users/ava", R"({"email": "carol@example.com"})"), kDenied},
      {"ava",   Change("users/ava", R"({"pinnedSongs": "s1"})"),      kDenied, "not a list"},
      {"ava",   Change("users/ava", R"({"pinnedSongs": ["s1", "s2", "s3"]})"), kAllowed},
      {"ava",   Change("users/ava", R"({"pinnedSongs": ["s1", "s2", "s3", "s4"]})"), kDenied,
       "four pins"},
      {"ava",   Change("users/ava", R"({"pinnedSongs": ["s1", "s1"]})"), kDenied, "pinned twice"},
      {"ava",   Change("users/ava", R"({"likedPlaylists": [1]})"),    kDenied, "not ids"},
      {"ava",   Change("users/ava", R"({"tag1": "3"})"),              kDenied, "not a number"},
      {"ava",   Change("users/ava", R"({"isArtist": "yes"})"),        kDenied},
      {"ava",   Change("users/ava", R"({"name": {"first": "A"}})"),   kDenied},
      {"ava",   Remove("users/ava"),                                  kAllowed},
      {"alice", Remove("users/ava"),                                  kDenied},
      {"",      Remove("users/ava"),                                  kDenied},

      // Follow pair.
      {"",      List("users/ava/followers"),                          kAllowed},
      {"",      Get("users/alice/following/ava"),                     kAllowed},
      {"bob",   Get("users/bob/following/ava"),                       kAllowed, "absent"},
      {"bob",   Create("users/bob/following/ava", kFollowsAva),       kAllowed, "profile"},
      {"bob",   Create("users/ava/followers/bob", kFollowedByBob),    kAllowed, "profile"},
      {"bob",   Commit({ServerTime(Set("users/ava/followers/bob", "{}"), "createdAt")}), kAllowed},
      {"bob",   Commit({ServerTime(Set("users/bob/following/ava", "{}"), "createdAt")}), kAllowed},
      {"alice", Commit({ServerTime(Set("users/alice/following/ava", "{}"), "createdAt")}),
                                                                      kAllowed, "party rewrite"},
      {"bob",   Create("users/alice/following/ava", kFollowsAva),     kDenied},
      {"ava",   Create("users/ava/followers/bob", kFollowedByBob),    kDenied},
      {"",      Create("users/bob/following/ava", kFollowsAva),       kDenied},
      {"bob",   Create("users/bob/following/ava", kFollowedByBob),    kDenied, "wrong uid"},
      {"bob",   Create("users/bob/following/ava", R"({"rank": 1})"),  kDenied},
      {"ava",   Change("users/alice/following/ava", R"({"uid": "x"})"), kDenied},
      {"alice", Remove("users/alice/following/ava"),                  kAllowed},
      {"ava",   Remove("users/alice/following/ava"),                  kAllowed, "deletion"},
      {"alice", Remove("users/ava/followers/alice"),                  kAllowed},
      {"ava",   Remove("users/ava/followers/alice"),                  kAllowed, "deletion"},
      {"bob",   Remove("users/alice/following/ava"),                  kDenied},
      {"",      Remove("users/ava/followers/alice"),                  kDenied},

      // Support pair, written by the service but for the self support record.
      {"",      List("users/ava/fans"),                               kAllowed},
      {"bob",   ListWhere("users/ava/fans", "tier", R"("premium")"),  kAllowed},
      {"",      List("users/ava/fan_of"),                             kAllowed},
      {"bob",   Get("users/bob/fan_of/ava"),                          kAllowed, "absent"},
      {"bob",   Create("users/ava/fans/bob", R"({"tier": "fan"})"),   kDenied},
      {"ava",   Create("users/ava/fans/bob", R"({"tier": "fan"})"),   kDenied},
      {"bob",   Create("users/bob/fan_of/ava", R"({"artistID": "ava"})"), kDenied},
      {"carol", Change("users/carol/fan_of/ava", R"({"tier": "premium"})"), kDenied},
      {"carol", Change("users/ava/fans/carol", R"({"tier": "premium"})"), kDenied},
      {"bob",   Create("users/bob/fan_of/bob", kSelfSupport),         kAllowed, "registration"},
      {"bob",   Create("users/bob/fan_of/bob", R"({"tier": "premium"})"), kDenied},
      {"bob",   Create("users/bob/fan_of/bob", R"({"artistID": "ava"})"), kDenied},
      {"alice", Create("users/bob/fan_of/bob", kSelfSupport),         kDenied},
      {"ava",   Change("users/ava/fan_of/ava", R"({"tier": "premium"})"), kDenied},
      {"alice", Remove("users/ava/fans/alice"),                       kAllowed, "deletion"},
      {"ava",   Remove("users/ava/fans/alice"),                       kAllowed, "deletion"},
      {"alice", Remove("users/alice/fan_of/ava"),                     kAllowed, "deletion"},
      {"ava",   Remove("users/alice/fan_of/ava"),                     kAllowed, "deletion"},
      {"bob",   Remove("users/ava/fans/alice"),                       kDenied},
      {"carol", Remove("users/alice/fan_of/ava"),                     kDenied},
      {"",      Remove("users/ava/fans/carol"),                       kDenied},

      // Records only account deletion touches.
      {"ava",   List("users/ava/downloads"),                          kAllowed},
      {"bob",   List("users/ava/downloads"),                          kDenied},
      {"",      Get("users/ava/downloads/d1"),                        kDenied},
      {"ava",   Create("users/ava/downloads/d2", R"({"songId": "s2"})"), kDenied},
      {"ava",   Change("users/ava/downloads/d1", R"({"songId": "s2"})"), kDenied},
      {"ava",   Remove("users/ava/downloads/d1"),                     kAllowed},
      {"bob",   Remove("users/ava/downloads/d1"),                     kDenied},
      {"ava",   List("users/ava/user_has_listened_to"),               kAllowed},
      {"bob",   Get("users/ava/user_has_listened_to/s1"),             kDenied},
      {"ava",   Create("users/ava/user_has_listened_to/s2", "{}"),    kDenied},
      {"ava",   Remove("users/ava/user_has_listened_to/s1"),          kAllowed},
      {"",      Remove("users/ava/user_has_listened_to/s1"),          kDenied},

      // Notification groups.
      {"ava",   List("users/ava/notifications"),                      kAllowed},
      {"bob",   List("users/ava/notifications"),                      kDenied},
      {"bob",   Get("users/ava/notifications/6"),                     kAllowed, "sender check"},
      {"",      Get("users/ava/notifications/1"),                     kDenied},
      {"bob",   Create("users/ava/notifications/6", "{}"),            kAllowed},
      {"bob",   Commit({Set("users/ava/notifications/1", "{}")}),     kAllowed, "race"},
      {"bob",   Create("users/ava/notifications/7", "{}"),            kDenied},
      {"bob",   Create("users/ava/notifications/3", "{}"),            kDenied, "service's"},
      {"bob",   Create("users/ava/notifications/6", R"({"n": 1})"),   kDenied},
      {"",      Create("users/ava/notifications/6", "{}"),            kDenied},
      {"ava",   Remove("users/ava/notifications/1"),                  kAllowed},
      {"bob",   Remove("users/ava/notifications/1"),                  kDenied},

      // Notifications.
      {"ava",   List("users/ava/notifications/1/1"),                  kAllowed},
      {"alice", Get("users/ava/notifications/1/1/n1"),                kDenied, "its sender"},
      {"",      List("users/ava/notifications/1/1"),                  kDenied},
      {"bob",   Create("users/ava/notifications/1/1/n2", kFollowNote), kAllowed},
      {"bob",   Commit({Set("users/bob/notifications/1", "{}"),
                        Set("users/bob/notifications/1/1/n2", kFollowNote)}), kAllowed, "self"},
      {"bob",   Create("users/ava/notifications/1/1/n2", note_as_alice), kDenied},
      {"bob",   Create("users/ava/notifications/1/1/n2", note_wrong_id), kDenied},
      {"bob",   Create("users/ava/notifications/1/1/n2", note_wrong_tag), kDenied},
      {"bob",   Create("users/ava/notifications/1/1/n2", note_seen),   kDenied},
      {"bob",   Create("users/ava/notifications/1/1/n2", note_extra),  kDenied},
      {"bob",   Create("users/ava/notifications/1/1/n2", note_odd_song), kDenied, "not text"},
      {"bob",   Create("users/ava/notifications/1/2/n2", kFollowNote), kDenied},
      {"bob",   Create("users/ava/notifications/0/0/n2", saved_note),  kDenied, "service's"},
      {"bob",   Create("users/ava/notifications/3/3/n2", new_fan_note), kDenied, "service's"},
      {"bob",   Create("users/ava/notifications/4/4/n2", concert_note), kDenied, "no one's"},
      {"",      Create("users/ava/notifications/1/1/n2", kFollowNote), kDenied},
      {"ava",   Change("users/ava/notifications/1/1/n1", R"({"hasSeen": true})"), kDenied},
      {"ava",   Remove("users/ava/notifications/1/1/n1"),             kAllowed},
      {"alice", Remove("users/ava/notifications/1/1/n1"),             kDenied},

      // Broadcasts.
      {"ava",   List("users/ava/broadcasts"),                         kAllowed},
      {"alice", List("users/ava/broadcasts"),                         kAllowed, "premium fan"},
      {"carol", Get(kB1),                                             kAllowed, "fan"},
      {"bob",   List("users/ava/broadcasts"),                         kDenied},
      {"",      Get(kB1),                                             kDenied},
      {"ava",   Create("users/ava/broadcasts/b2", kPost),             kAllowed},
      {"alice", Create("users/ava/broadcasts/b2", kPost),             kDenied},
      {"ava",   Create("users/ava/broadcasts/b2", post_as_alice),     kDenied},
      {"ava",   Create("users/ava/broadcasts/b2", post_wrong_id),     kDenied},
      {"ava",   Create("users/ava/broadcasts/b2", post_with_reaction), kDenied},
      {"alice", Commit({ArrayUnion(kB1, "hearts", R"(["alice"])")}),  kAllowed},
      {"ava",   Commit({ArrayUnion(kB1, "party", R"(["ava"])")}),     kAllowed, "the author"},
      {"carol", Commit({ArrayRemove(kB1, "flames", R"(["carol"])")}), kAllowed, "withdraw"},
      {"carol", Commit({Transform(ArrayRemove(kB1, "flames", R"(["carol"])"), "hearts",
                                  Kind::kArrayUnion, V(R"(["carol"])"))}), kAllowed, "move"},
      {"carol", Commit({ArrayUnion(kB1, "hearts", R"(["carol"])")}),  kDenied, "two reactions"},
      {"alice", Commit({ArrayRemove(kB1, "flames", R"(["carol"])")}), kDenied},
      {"alice", Commit({ArrayUnion(kB1, "hearts", R"(["bob"])")}),    kDenied},
      {"bob",   Commit({ArrayUnion(kB1, "hearts", R"(["bob"])")}),    kDenied},
      {"alice", Change(kB1, R"({"hearts": "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"})"), kDenied,
                "not a list"},
      {"alice", Change(kB1, R"({"thumbs": {"alice": true}})"),        kDenied, "not a list"},
      {"ava",   Change(kB1, R"({"broadcastText": "Edited"})"),        kDenied},
      {"alice", Change(kB1, R"({"broadcastText": "Edited"})"),        kDenied},
      {"ava",   Remove(kB1),                                          kAllowed},
      {"alice", Remove(kB1),                                          kDenied},

      // Affiliate codes.
      {"",      Get("affiliateCodes/CODE1"),                          kAllowed},
      {"",      Get("affiliateCodes/NOPE"),                           kAllowed, "absent"},
      {"bob",   List("affiliateCodes"),                               kDenied},
      {"bob",   Change("affiliateCodes/CODE1", R"({"openAmountOfUses": 99})"), kDenied},
      {"bob",   Create("affiliateCodes/FREE", R"({"canBeUsed": true})"), kDenied},
      {"bob",   Remove("affiliateCodes/CODE1"),                       kDenied},

      // Access codes of the protected document.
      {"",      Get("passwords/open"),                                kAllowed},
      {"",      Get("passwords/none"),                                kAllowed, "absent"},
      {"",      List("passwords"),                                    kDenied},
      {"",      Commit({ServerTime(Update("passwords/open", spend), "accessedAt")}), kAllowed},
      {"bob",   Commit({ServerTime(Update("passwords/open", spend), "accessedAt")}), kAllowed},
      {"",      Commit({ServerTime(Update("passwords/spent", spend), "accessedAt")}), kDenied},
      {"",      Change("passwords/open", spend),                      kDenied, "no accessedAt"},
      {"",      Change("passwords/spent", R"({"used": false})"),      kDenied},
      {"",      Create("passwords/mine", R"({"used": false})"),       kDenied},
      {"bob",   Remove("passwords/open"),                             kDenied},
  });
  // clang-format on
}

}  // namespace
}  // namespace lyravine::rules::testing
