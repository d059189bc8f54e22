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
  table.Add({.pattern = "posts/{post}/secrets/{id}",
             .read =
                 [](const RuleInput& in) {
                   return in.before != nullptr && IsText(in.BeforeField("owner"), in.uid());
                 },
             .list =
                 [](const RuleInput& in) {
                   return in.signed_in() && IsText(in.QueryEquals("owner"), in.uid());
                 }});
  table.Add({.pattern = "profiles/{uid}",
             .read = Anyone(),
             .list = Anyone(),
             .private_fields = {.names = {"email"}, .visible_to = CallerIs("uid")}});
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
    Seed("profiles/alice", R"({"name": "Alice", "email": "alice@example.com"})");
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
    documents_.CommitAsync(
        caller, std::move(writes),
        [&](const Result<docs::CommitResult>& result) { answer.set_value(result.status()); });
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

query::Query Where(std::string_view collection, std::string_view field, query::Operator op,
                   Value value) {
  query::Query query;
  query.collection = P(collection);
  query.filters.push_back({testing::F(field), op, std::move(value)});
  return query;
}

TEST_F(AccessRulesTest, AQueryIsDecidedFromTheQueryAloneNeverFromTheData) {
  using Op = query::Operator;
  query::Query all{.collection = P("posts/p1/secrets")};
  // Each of these returns nothing alice may not read, or nothing at all; answering them would
  // tell what the unreadable documents hold, one bit per query.
  query::Query only_hers = Where("posts/p1/secrets", "owner", Op::kGreaterOrEqual, Value("alice"));
  only_hers.filters.push_back({testing::F("owner"), Op::kLess, Value("alicf")});
  const std::vector<query::Query> refused = {
      all,
      only_hers,
      Where("posts/p1/secrets", "owner", Op::kEqual, Value("zed")),
      query::Query{.collection = P("posts/p9/secrets")},
  };
  for (const query::Query& query : refused) {
    const Status listed = documents_.RunQuery(As("alice"), query).status();
    EXPECT_EQ(listed.code(), Code::kPermissionDenied) << query.collection.ToString();
    EXPECT_EQ(listed.message(),
              "missing or insufficient permissions: list of " + query.collection.ToString());
    EXPECT_EQ(documents_.Count(As("alice"), query).status().code(), Code::kPermissionDenied);
  }
  EXPECT_EQ(documents_.List(As("alice"), P("posts/p1/secrets")).status().code(),
            Code::kPermissionDenied);
  const query::Query own = Where("posts/p1/secrets", "owner", Op::kEqual, Value("alice"));
  Result<std::vector<Document>> found = documents_.RunQuery(As("alice"), own);
  ASSERT_TRUE(found.ok()) << found.status().message();
  EXPECT_EQ(found->size(), 1u);
  EXPECT_EQ(documents_.Count(As("alice"), own).value(), 1);
  EXPECT_EQ(documents_.RunQuery(As("bob"), own).status().code(), Code::kPermissionDenied);
}

TEST_F(AccessRulesTest, PrivateFieldsAreLeftOutForEveryoneButTheirOwner) {
  const Result<docs::DocumentRead> seen_by_bob = documents_.Get(As("bob"), P("profiles/alice"));
  ASSERT_TRUE(seen_by_bob.ok());
  EXPECT_FALSE(seen_by_bob->document->fields.contains("email"));
  EXPECT_EQ(seen_by_bob->document->fields_json.find("alice@"), std::string::npos);
  EXPECT_TRUE(documents_.Get(As("alice"), P("profiles/alice"))->document->fields.contains("email"));

  query::Query all{.collection = P("profiles")};
  for (const auth::Caller& reader : {As("bob"), auth::Caller::Nobody()}) {
    Result<std::vector<Document>> listed = documents_.RunQuery(reader, all);
    ASSERT_TRUE(listed.ok());
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_FALSE(listed->front().fields.contains("email"));
    EXPECT_EQ(listed->front().fields_json.find("alice@"), std::string::npos);
  }
  // Filtering or ordering on it would spell it out one query at a time, even for its owner.
  for (const auth::Caller& reader : {As("bob"), As("alice")}) {
    EXPECT_EQ(documents_
                  .RunQuery(reader, Where("profiles", "email", query::Operator::kGreaterOrEqual,
                                          Value("a")))
                  .status()
                  .code(),
              Code::kPermissionDenied);
    query::Query ordered{.collection = P("profiles"),
                         .order_by = {{testing::F("email"), query::Direction::kAscending}}};
    EXPECT_EQ(documents_.Count(reader, ordered).status().code(), Code::kPermissionDenied);
  }

  auto snapshot = std::make_shared<docs::Snapshot>();
  snapshot->documents.push_back(*database_->Get(P("profiles/alice"))->document);
  const std::shared_ptr<const docs::Snapshot> shared = snapshot;
  EXPECT_EQ(documents_.Visible(As("alice"), shared), shared);
  const std::shared_ptr<const docs::Snapshot> for_bob = documents_.Visible(As("bob"), shared);
  ASSERT_NE(for_bob, shared);
  EXPECT_FALSE(for_bob->documents.front().fields.contains("email"));
  EXPECT_TRUE(shared->documents.front().fields.contains("email"));
}

TEST_F(AccessRulesTest, AFailedCommitAnswersTheSameWhetherAnUnreadableDocumentExists) {
  auto with = [](docs::Write write, docs::Precondition precondition) {
    write.precondition = precondition;
    return write;
  };
  const int64_t version = database_->Get(P("notes/alice/items/n1"))->version;
  struct Row {
    std::string_view note;
    std::vector<docs::Write> writes;
  };
  // Pairs: the same request on a present and on an absent document.
  const std::vector<Row> rows = {
      {"update, present", {testing::Update("notes/alice/items/n1", R"({"text": "x"})")}},
      {"update, absent", {testing::Update("notes/alice/items/zz", R"({"text": "x"})")}},
      {"stale version", {with(testing::Set("notes/alice/items/n1", "{}"), {.version = 1})}},
      {"current version", {with(testing::Set("notes/alice/items/n1", "{}"), {.version = version})}},
      {"must be absent, present",
       {with(testing::Set("notes/alice/items/n1", "{}"), {.exists = false})}},
      {"must be absent, absent",
       {with(testing::Set("notes/alice/items/zz", "{}"), {.exists = false})}},
      {"delete, present", {testing::Delete("notes/alice/items/n1")}},
      {"delete, absent", {testing::Delete("notes/alice/items/zz")}},
  };
  for (const Row& row : rows) {
    const Status answer = CommitAs(As("bob"), row.writes);
    EXPECT_EQ(answer.code(), Code::kPermissionDenied) << row.note;
    EXPECT_EQ(answer.message(),
              "missing or insufficient permissions: write of " + row.writes.front().path.ToString())
        << row.note;
  }
  // The owner, who may read them, still learns what went wrong.
  EXPECT_EQ(
      CommitAs(As("alice"), {testing::Update("notes/alice/items/zz", R"({"text": "x"})")}).code(),
      Code::kNotFound);
  EXPECT_EQ(
      CommitAs(As("alice"), {with(testing::Set("notes/alice/items/n1", "{}"), {.version = 1})})
          .code(),
      Code::kAborted);
  EXPECT_TRUE(CommitAs(As("alice"), {testing::Delete("notes/alice/items/zz")}).ok());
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

TEST_F(AccessRulesTest, ListensAreDecidedLikeQueriesAndDocumentReads) {
  const docs::ListenTarget all{.query = query::Query{.collection = P("posts/p1/secrets")}};
  const docs::ListenTarget own{
      .query = Where("posts/p1/secrets", "owner", query::Operator::kEqual, Value("alice"))};
  EXPECT_EQ(documents_.CheckListen(As("alice"), all).code(), Code::kPermissionDenied);
  EXPECT_TRUE(documents_.CheckListen(As("alice"), own).ok());
  EXPECT_EQ(documents_.CheckListen(As("bob"), own).code(), Code::kPermissionDenied);
  EXPECT_TRUE(documents_.CheckSnapshot(As("alice"), own, docs::Snapshot{}).ok());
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
