// Queries an outside attacker or another signed-in user sends to learn private data one bit at
// a time: the answer must be the same refusal whether the store holds the secret or not, and
// the product's own query shapes must stay answered.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rules/rule_case_runner.h"

namespace lyravine::rules::testing {
namespace {

using Op = query::Operator;

// The same people and documents in both stores; only the secrets differ.
constexpr std::string_view kWithSecrets = R"({
  "users/alice": {"uid": "alice", "name": "Alice", "email": "alice@example.com"},
  "users/bob/chats/alice": {"lastMessage": "hi", "lastMessageDate": {"$timestamp": 1}},
  "users/alice/chats/bob": {"lastMessage": "hi", "lastMessageDate": {"$timestamp": 1}},
  "users/alice/chats/bob/chat/m1": {"senderID": "alice", "message": "my bank PIN is 4711",
                                    "id": "m1"},
  "users/ava/studioDiaries/p1": {"type": "text", "text": "the new album is called Nova"},
  "passwords/K7Q2": {"used": false},
  "affiliateCodes/DEMO-DISABLED": {"canBeUsed": false, "openAmountOfUses": 0},
  "users/alice/user_has_listened_to/s1": {"songId": "s1"},
  "users/alice/playlists/private1": {"id": "private1", "owner": "alice", "songs": []},
  "playlists/private1": {"id": "private1", "ownerUID": "alice", "members": ["alice"],
                         "isPublic": false, "isShared": false, "songs": []}
})";

// Holds only the user and chat documents both stores share, none of the private ones. A probe must
// get one verdict in both stores, so its answer cannot show whether a private document exists.
constexpr std::string_view kWithoutSecrets = R"({
  "users/alice": {"uid": "alice", "name": "Alice", "email": "alice@example.com"},
  "users/bob/chats/alice": {"lastMessage": "hi", "lastMessageDate": {"$timestamp": 1}}
})";

// A one-filter query on collection. json is parsed as a JSON literal, so strings are written with
// their quotes, as "alice", and booleans bare, as false.
Request Where(std::string_view collection, std::string_view field, Op op, std::string_view json) {
  query::Query query;
  query.collection = P(collection);
  query.filters.push_back(query::Filter{F(field), op, V(json)});
  return ListRequest{std::move(query)};
}

// Every probe expects kDenied and runs against both stores. A rule that refused only when a
// matching document existed, or allowed only when none did, would fail one of the two runs.
TEST(QueryOracleTest, RefusalsDoNotDependOnWhatTheStoreHolds) {
  // Range filters such as kGreaterOrEqual on message, text or email are included because an
  // allowed answer to a narrowing range would reveal the stored value step by step.
  const std::vector<RuleCase> probes = {
      {"carol", Where("users/alice/chats/bob/chat", "message", Op::kGreaterOrEqual, R"("m")"),
       kDenied, "a stranger reads a private message"},
      {"carol", Where("users/alice/chats/bob/chat", "senderID", Op::kEqual, R"("alice")"), kDenied},
      {"carol", List("users/alice/chats"), kDenied, "whom alice chats with"},
      {"", Where("users/ava/studioDiaries", "text", Op::kGreaterOrEqual, R"("t")"), kDenied,
       "a diary text, signed out"},
      {"carol", Where("users/ava/studioDiaries", "type", Op::kEqual, R"("text")"), kDenied,
       "a diary text, no premium"},
      {"", Where("passwords", "used", Op::kEqual, "false"), kDenied, "access codes"},
      {"", List("passwords"), kDenied},
      {"", Where("affiliateCodes", "canBeUsed", Op::kEqual, "false"), kDenied},
      {"carol", List("users/alice/user_has_listened_to"), kDenied, "what alice streamed"},
      {"carol", List("interactionMarks/alice/songs"), kDenied},
      {"carol", List("users/alice/playlists"), kDenied, "the codes of private playlists"},
      {"carol", Where("playlists", "ownerUID", Op::kEqual, R"("alice")"), kDenied},
      {"carol", Where("users", "email", Op::kGreaterOrEqual, R"("a")"), kDenied,
       "e-mail addresses"},
  };
  RuleCaseRunner with(kWithSecrets);
  RuleCaseRunner without(kWithoutSecrets);
  with.ExpectAll(probes);
  without.ExpectAll(probes);
}

// Every shape expects kAllowed in both stores, so these queries are decided from their path and
// filters alone. The ownerUID equality, for example, passes ListsVisiblePlaylists through
// QueryEquals without reading any playlist.
TEST(QueryOracleTest, TheProductsOwnQueryShapesAreAnswered) {
  const std::vector<RuleCase> shapes = {
      {"alice", List("users/alice/chats"), kAllowed, "chat list"},
      {"alice", List("users/alice/chats/bob/chat"), kAllowed, "own copy"},
      {"alice", List("users/bob/chats/alice/chat"), kAllowed, "the other copy"},
      {"", Where("users", "isArtist", Op::kEqual, "true"), kAllowed, "artist search"},
      {"", Where("playlists", "isPublic", Op::kEqual, "true"), kAllowed, "public playlists"},
      {"alice", Where("playlists", "members", Op::kArrayContains, R"("alice")"), kAllowed,
       "shared playlists"},
      {"alice", Where("playlists", "ownerUID", Op::kEqual, R"("alice")"), kAllowed,
       "account deletion"},
      {"alice", List("users/alice/playlists"), kAllowed},
      {"ava", List("users/ava/studioDiaries"), kAllowed, "the artist's own hub"},
  };
  // The second store holds no playlists or diaries, so an allowed verdict there shows the list is
  // permitted even when it returns nothing.
  RuleCaseRunner with(kWithSecrets);
  RuleCaseRunner without(kWithoutSecrets);
  with.ExpectAll(shapes);
  without.ExpectAll(shapes);
}

}  // namespace
}  // namespace lyravine::rules::testing
