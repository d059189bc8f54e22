#include "rules/access_rules.h"

#include <gtest/gtest.h>

#include <future>

#include "core/value_codec.h"
#include "docs/database.h"
#include "rules/client_documents.h"
#include "rules/predicates.h"
#include "rules/rule_case_runner.h"
#include "temp_dir.h"

namespace lyravine::rules {
namespace {

using testing::P;

// A small table of its own, so that these tests show the mechanics and not the product's rules.
RuleTable MechanicsTable() {
  RuleTable table;
  table.Add(
      {.pattern = "notes/{owner}/items/{item}",
       .read = CallerIs("owner"),
       .create = CallerIs("owner"),
       .update =
           [](const RuleInput& in) { return in.CallerIs("owner") && in.OnlyChanged({"text"}); },
       .remove = CallerIs("owner")});
  table.Add({.pattern = "posts/{post}", .read = Anyone(), .update = [](const RuleInput& in) {
               // A like moves the counter by one together with the liker's own record.
               const std::string like =
                   "posts/" + in.param("post") + "/likes/" + std::string(in.uid());
               const docs::ChangedDocument* record = in.InCommit(like);
               if (record == nullptr || !in.OnlyChanged({"likeCount"})) return false;
               return record->after ? StepsBy(in, "likeCount", 1) : StepsBy(in, "likeCount", -1);
             }});
  table.Add({.pattern = "posts/{post}/likes/{uid}",
             .read = Anyone(),
             .create = CallerIs("uid"),
             .remove = CallerIs("uid")});
  table.Add({.pattern = "posts/{post}/secrets/{id}", .read = [](const RuleInput& in) {
               return in.before != nullptr && IsText(in.BeforeField("owner"), in.uid());
             }});
  return table;
}

class AccessRulesTest : public ::testing::Test {
 protected:
  AccessRulesTest()
      : database_(docs::Database::Open({.data_dir = dir_.path()}).value()),
        rules_(MechanicsTable()),
        documents_(*database_, rules_) {
    EXPECT_TRUE(rules_.table().status().ok());
    Seed("posts/p1", R"({"likeCount": 1})");
    Seed("posts/p1/likes/bob", "{}");
    Seed("posts/p1/secrets/s1", R"({"owner": "alice"})");
    Seed("posts/p1/secrets/s2", R"({"owner": "bob"})");
    Seed("notes/alice/items/n1", R"({"text": "hi", "pinned": false})");
  }

  void Seed(std::string_view path, std::string_view json) {
    ASSERT_TRUE(database_->Commit({testing::Set(path, json)}).ok());
  }

  static auth::Caller As(std::string_view uid) {
    auth::Caller caller;
    caller.uid = std::string(uid);
    return caller;
  }

  Status CommitAs(const auth::Caller& caller, std::vector<docs::Write> writes) {
    std::promise<Status> answer;
    documents_.CommitAsync(caller, std::move(writes), [&](Result<docs::CommitResult> result) {
      answer.set_value(result.status());
    });
    return answer.get_future().get();
  }

  ::lyravine::testing::TempDir dir_;
  std::unique_ptr<docs::Database> database_;
  AccessRules rules_;
  ClientDocuments documents_;
};

TEST_F(AccessRulesTest, PathsWithoutARuleAndMissingPredicatesAreDenied) {
  EXPECT_EQ(documents_.Get(As("alice"), P("elsewhere/x")).status().code(), Code::kPermissionDenied);
  EXPECT_EQ(CommitAs(As("alice"), {testing::Set("posts/p2", "{}")}).code(),
            Code::kPermissionDenied);
  EXPECT_TRUE(documents_.Get(As("alice"), P("posts/p1")).ok());
  EXPECT_TRUE(documents_.Get(auth::Caller::Service(), P("elsewhere/x")).ok());
}

TEST_F(AccessRulesTest, AQueryIsRefusedWholeWhenOneResultIsUnreadable) {
  query::Query all;
  all.collection = P("posts/p1/secrets");
  EXPECT_EQ(documents_.RunQuery(As("alice"), all).status().code(), Code::kPermissionDenied);
  EXPECT_EQ(documents_.Count(As("alice"), all).status().code(), Code::kPermissionDenied);
  query::Query own = all;
  own.filters.push_back({testing::F("owner"), query::Operator::kEqual, Value("alice")});
  Result<std::vector<Document>> found = documents_.RunQuery(As("alice"), own);
  ASSERT_TRUE(found.ok()) << found.status().message();
  EXPECT_EQ(found->size(), 1u);
}

TEST_F(AccessRulesTest, ARefusedCommitLeavesNothingBehind) {
  // The like record alone is allowed, the counter without its record is not: together with
  // a forbidden third write, nothing of the commit may be stored.
  EXPECT_EQ(CommitAs(As("alice"), {testing::Set("posts/p1/likes/alice", "{}"),
                                   testing::Increment("posts/p1", "likeCount", 1),
                                   testing::Set("notes/bob/items/n9", "{}")})
                .code(),
            Code::kPermissionDenied);
  EXPECT_FALSE(database_->Get(P("posts/p1/likes/alice"))->document.has_value());
  EXPECT_EQ(database_->Get(P("posts/p1"))->document->fields.at("likeCount"), Value(1));
}

TEST_F(AccessRulesTest, RulesSeeTheOtherWritesAndTheChangedFieldsOfTheCommit) {
  struct Row {
    std::string_view who;
    std::vector<docs::Write> writes;
    Code expect;
  };
  const std::vector<Row> rows = {
      {"alice", {testing::Increment("posts/p1", "likeCount", 1)}, Code::kPermissionDenied},
      {"alice",
       {testing::Set("posts/p1/likes/alice", "{}"), testing::Increment("posts/p1", "likeCount", 2)},
       Code::kPermissionDenied},
      {"alice",
       {testing::Set("posts/p1/likes/alice", "{}"), testing::Increment("posts/p1", "likeCount", 1)},
       Code::kOk},
      {"bob",
       {testing::Delete("posts/p1/likes/bob"), testing::Increment("posts/p1", "likeCount", -1)},
       Code::kOk},
      {"alice", {testing::Update("notes/alice/items/n1", R"({"text": "new"})")}, Code::kOk},
      {"alice",
       {testing::Update("notes/alice/items/n1", R"({"pinned": true})")},
       Code::kPermissionDenied},
      {"bob",
       {testing::Update("notes/alice/items/n1", R"({"text": "x"})")},
       Code::kPermissionDenied},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(CommitAs(As(row.who), row.writes).code(), row.expect)
        << row.who << " " << row.writes.front().path.ToString();
  }
  EXPECT_EQ(database_->Get(P("posts/p1"))->document->fields.at("likeCount"), Value(1));
}

TEST_F(AccessRulesTest, AVerifyNeedsTheRightToReadItsDocument) {
  docs::Write verify{.kind = docs::Write::Kind::kVerify, .path = P("posts/p1/secrets/s2")};
  EXPECT_EQ(CommitAs(As("alice"), {verify}).code(), Code::kPermissionDenied);
  EXPECT_TRUE(CommitAs(As("bob"), {verify}).ok());
}

TEST_F(AccessRulesTest, ListenSnapshotsAreCheckedForWhatTheyAddOrChange) {
  docs::ListenTarget target{.query = query::Query{.collection = P("posts/p1/secrets")}};
  docs::Snapshot snapshot;
  snapshot.documents.push_back(*database_->Get(P("posts/p1/secrets/s1"))->document);
  snapshot.changes.push_back({docs::DocumentChange::Type::kAdded, P("posts/p1/secrets/s1"), -1, 0});
  EXPECT_TRUE(documents_.CheckSnapshot(As("alice"), target, snapshot).ok());
  EXPECT_EQ(documents_.CheckSnapshot(As("bob"), target, snapshot).code(), Code::kPermissionDenied);
  docs::ListenTarget absent{.document = P("notes/alice/items/missing")};
  EXPECT_TRUE(documents_.CheckSnapshot(As("alice"), absent, docs::Snapshot{}).ok());
  EXPECT_EQ(documents_.CheckSnapshot(auth::Caller::Nobody(), absent, docs::Snapshot{}).code(),
            Code::kPermissionDenied);
}

TEST(RuleTableTest, RefusesMalformedAndRepeatedPatterns) {
  for (const char* bad : {"users", "users/{uid}/x", "a/{x}/b/{x}"}) {
    RuleTable table;
    table.Add({.pattern = bad});
    EXPECT_FALSE(table.status().ok()) << bad;
  }
  RuleTable twice;
  twice.Add({.pattern = "users/{uid}"});
  twice.Add({.pattern = "users/{uid}"});
  EXPECT_FALSE(twice.status().ok());
}

TEST(RuleTableTest, TheFirstMatchingRuleWins) {
  RuleTable table;
  table.Add({.pattern = "config/main", .read = Anyone()});
  table.Add({.pattern = "config/{id}"});
  ASSERT_TRUE(table.status().ok());
  EXPECT_TRUE(table.Find(P("config/main"))->rule->read);
  EXPECT_FALSE(table.Find(P("config/other"))->rule->read);
  EXPECT_EQ(table.Find(P("config/other"))->params.at("id"), "other");
  EXPECT_FALSE(table.Find(P("config/main/x/y")));
}

TEST(PredicatesTest, ArrayAndCounterSteps) {
  struct Row {
    std::string_view before;
    std::string_view after;
    bool toggles_me;
    bool shrinks;
  };
  const std::vector<Row> rows = {
      {R"({"m": ["a"]})", R"({"m": ["a", "me"]})", true, false},
      {R"({"m": ["a", "me"]})", R"({"m": ["a"]})", true, true},
      {R"({"m": ["a"]})", R"({"m": ["a", "x"]})", false, false},
      {R"({"m": ["a", "b"]})", R"({"m": ["b"]})", false, true},
      {R"({"m": ["a"]})", R"({"m": ["a"]})", true, true},
      {R"({})", R"({"m": ["me"]})", true, false},
  };
  auth::Caller caller;
  FieldNames changed;
  std::vector<docs::ChangedDocument> commit;
  class NoDocuments final : public Lookup {
   public:
    const Document* Get(const ResourcePath&) override { return nullptr; }
    const Document* GetAfter(const ResourcePath&) override { return nullptr; }
  } no_documents;
  for (const Row& row : rows) {
    Document before{.fields = testing::Fields(row.before)};
    Document after{.fields = testing::Fields(row.after)};
    PathParams params;
    const ResourcePath path = P("x/y");
    const RuleInput in{caller, Access::kUpdate, path,   params,      &before,
                       &after, changed,         commit, no_documents};
    EXPECT_EQ(ArrayTogglesOnly(in, "m", Value("me")), row.toggles_me) << row.before << row.after;
    EXPECT_EQ(ArrayOnlyShrinks(in, "m"), row.shrinks) << row.before << row.after;
  }
}

}  // namespace
}  // namespace lyravine::rules
