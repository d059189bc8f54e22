/*
 * Tables of queries run against a SQLite engine in a temporary directory, checking RunQuery,
 * CountQuery and ListCollection by the ids they return, in order. Q builds a Query on "songs" by
 * chaining, and Songs() supplies twenty documents of mixed types. ExecutorTest stores them in one
 * transaction and runs each case on a fresh read view. The expected lists follow the value order
 * the cases bear out: null, then booleans, then numbers with NaN lowest, then timestamps, then
 * strings, with equal values ordered by id in the last order field's direction.
 */
#include "query/executor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "store/index_encoding.h"
#include "store/sqlite/sqlite_engine.h"
#include "store/test_writes.h"
#include "temp_dir.h"

namespace lyravine::query {
namespace {

// NaN counts as equal to itself in queries: "== NaN" and "in" with NaN both select s03, though in
// C++ NaN == NaN is false.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Above 2^53 doubles cannot hold every integer, so s17 (the integer 2^53+1) and s18 (the double
// 2^53) test exact comparison across types.
constexpr int64_t kTwo53 = int64_t{1} << 53;

// Builds queries on "songs" in the order a client would write them.
class Q {
 public:
  // Every Q targets "songs"; later calls add to the query in call order, so filters and order
  // fields stay as written.
  Q() { query_.collection = *ResourcePath::ParseCollection("songs"); }
  Q& Where(std::string_view field, std::string_view op, Value value) {
    query_.filters.push_back({*FieldPath::Parse(field), *ParseOperator(op), std::move(value)});
    return *this;
  }
  Q& OrderBy(std::string_view field, Direction direction = Direction::kAscending) {
    query_.order_by.push_back({*FieldPath::Parse(field), direction});
    return *this;
  }
  Q& Limit(int64_t n) {
    query_.limit = n;
    return *this;
  }
  Q& LimitToLast(int64_t n) {
    query_.limit = n;
    query_.limit_to_last = true;
    return *this;
  }
  Q& Start(std::vector<Value> values, bool inclusive) {
    query_.start = Cursor{std::move(values), inclusive};
    return *this;
  }
  Q& End(std::vector<Value> values, bool inclusive) {
    query_.end = Cursor{std::move(values), inclusive};
    return *this;
  }
  // Lets a Q be passed or stored wherever a Query is expected, as in Case and Run.
  operator Query() const { return query_; }  // NOLINT(google-explicit-constructor)

 private:
  Query query_;
};

constexpr Direction kDesc = Direction::kDescending;

// Song-shaped documents with mixed types, missing fields, NaN and numbers beyond 2^53.
std::vector<std::pair<std::string, Map>> Songs() {
  // The traps the cases lean on: s04's plays is the double 20.0 beside the integer 20s, s05 holds
  // tags as a plain string and plays as null, s07 lacks rating, s08 lacks plays and tags, s20's
  // plays is -0.0, and s16 holds the largest int64.
  return {
      {"s01",
       {{"title", "Aria"},
        {"plays", 10},
        {"rating", 4.5},
        {"genre", "rock"},
        {"tags", Array{"live", "demo"}},
        {"stats", Map{{"likes", 3}}}}},
      {"s02",
       {{"title", "Ballad"},
        {"plays", 20},
        {"rating", 3},
        {"genre", "pop"},
        {"tags", Array{"demo"}},
        {"stats", Map{{"likes", 10}}}}},
      {"s03",
       {{"title", "Chorus"},
        {"plays", 5},
        {"rating", kNaN},
        {"genre", "rock"},
        {"tags", Array{}},
        {"stats", Map{{"likes", 3}}}}},
      {"s04",
       {{"title", "Drift"},
        {"plays", 20.0},
        {"rating", 5},
        {"genre", "jazz"},
        {"tags", Array{"live"}},
        {"stats", Map{{"likes", "many"}}}}},
      {"s05",
       {{"title", "Echo"},
        {"plays", nullptr},
        {"rating", 4.5},
        {"genre", "pop"},
        {"tags", "live"}}},
      {"s06",
       {{"title", "Fable"},
        {"plays", "high"},
        {"rating", 2},
        {"genre", "rock"},
        {"tags", Array{"live", "remix"}}}},
      {"s07", {{"title", "Gleam"}, {"plays", 15}, {"genre", "pop"}, {"tags", Array{"remix"}}}},
      {"s08", {{"title", "Halo"}, {"rating", 1}, {"genre", "jazz"}}},
      {"s09",
       {{"title", "Iris"},
        {"plays", 7.5},
        {"rating", 4},
        {"genre", nullptr},
        {"tags", Array{"demo", "live"}}}},
      {"s10",
       {{"title", "Jolt"},
        {"plays", 20},
        {"rating", 4},
        {"genre", "rock"},
        {"tags", Array{"live"}},
        {"stats", Map{{"likes", 7}}}}},
      {"s11", {{"title", "Kite"}, {"plays", true}, {"rating", 3}, {"genre", "pop"}}},
      {"s12",
       {{"title", "Lumen"},
        {"plays", -3},
        {"rating", 5},
        {"genre", "rock"},
        {"tags", Array{Array{"nested"}}}}},
      {"s13",
       {{"title", "Mirage"},
        {"plays", 1e10},
        {"rating", 0},
        {"genre", "jazz"},
        {"tags", Array{"demo"}}}},
      {"s14",
       {{"title", "Nova"},
        {"plays", -1.5},
        {"rating", 4.5},
        {"genre", "pop"},
        {"tags", Array{"live"}}}},
      {"s15", {{"title", "Orbit"}, {"plays", Timestamp{5}}, {"rating", 2}, {"genre", "rock"}}},
      {"s16",
       {{"title", "Pulse"},
        {"plays", std::numeric_limits<int64_t>::max()},
        {"rating", 3},
        {"genre", "pop"}}},
      {"s17", {{"title", "Quartz"}, {"plays", kTwo53 + 1}, {"rating", 3}, {"genre", "jazz"}}},
      {"s18",
       {{"title", "Ripple"},
        {"plays", static_cast<double>(kTwo53)},
        {"rating", 3},
        {"genre", "jazz"}}},
      {"s19",
       {{"title", "Sway"},
        {"plays", 0},
        {"rating", 4},
        {"genre", "rock"},
        {"tags", Array{"remix", "live"}}}},
      {"s20", {{"title", "Tide"}, {"plays", -0.0}, {"rating", 1}, {"genre", "pop"}}},
  };
}

using Ids = std::vector<std::string>;

class ExecutorTest : public ::testing::Test {
 protected:
  // Each test gets a fresh engine in the fixture's temporary directory.
  void SetUp() override {
    auto engine = store::OpenSqliteEngine(dir_.path());
    ASSERT_TRUE(engine.ok()) << engine.status().ToString();
    engine_ = std::move(engine).value();
  }

  // Writes all documents in one transaction; collection may be a nested path such as
  // "songs/a/takes".
  void Store(const std::string& collection, const std::vector<std::pair<std::string, Map>>& docs) {
    auto txn = engine_->BeginWrite();
    ASSERT_TRUE(txn.ok());
    for (const auto& [id, fields] : docs) {
      const ResourcePath path = *ResourcePath::ParseDocument(collection + "/" + id);
      ASSERT_TRUE(store::PutFieldsForTest(**txn, path, fields).ok());
    }
    ASSERT_TRUE((*txn)->Commit().ok());
  }

  std::unique_ptr<store::ReadView> View() { return std::move(engine_->BeginRead()).value(); }

  // RunQuery requires a valid query, so validity is checked first. On error the result is an empty
  // list, and the caller's comparison then fails with the case name.
  Ids Run(const Query& query) {
    EXPECT_TRUE(ValidateQuery(query).ok()) << ValidateQuery(query).ToString();
    auto view = View();
    auto documents = RunQuery(*view, query);
    EXPECT_TRUE(documents.ok()) << documents.status().ToString();
    Ids ids;
    if (documents.ok()) {
      for (const Document& d : *documents) ids.push_back(d.path.id());
    }
    return ids;
  }

  testing::TempDir dir_;
  std::unique_ptr<store::Engine> engine_;
};

TEST_F(ExecutorTest, SongQueriesTable) {
  Store("songs", Songs());
  // With no filter or order, the result comes in id order.
  const Ids kAll = {"s01", "s02", "s03", "s04", "s05", "s06", "s07", "s08", "s09", "s10",
                    "s11", "s12", "s13", "s14", "s15", "s16", "s17", "s18", "s19", "s20"};
  const Q by_genre_then_rating = Q().OrderBy("genre").OrderBy("rating", kDesc);
  // Sorting by genre ascending puts s09's null first, then jazz, pop and rock. Within each genre,
  // rating runs descending with NaN lowest, so s03 ends the rock group. Ids in a tie follow the
  // last order field's direction: in jazz, s18 and s17 both rate 3 and come as s18, s17. s07 has
  // no rating and is left out, which gives 19 ids.
  const Ids genre_then_rating = {"s09", "s04", "s18", "s17", "s08", "s13", "s14",
                                 "s05", "s16", "s11", "s02", "s20", "s12", "s01",
                                 "s19", "s10", "s15", "s06", "s03"};
  // Serves both as a filter operand and as a cursor value.
  const Value two53_plus_1 = kTwo53 + 1;
  // One row: a query and the ids RunQuery must return, in order.
  struct Case {
    std::string name;
    Query query;
    // Order matters. With inequalities on rating and plays and no order, results follow plays, the
    // earlier field path: s12 (-3), s14 (-1.5), s19 (0), s09 (7.5). s20 and s03 drop out for
    // ratings 1 and NaN.
    Ids expected;
  };
  // "> 10" keeps numbers only and orders by plays: the 20s by id (s02, s04, s10), then 1e10, the
  // double 2^53, 2^53+1 and int64 max. "!= 20" drops null s05 and missing s08, puts boolean s11
  // before every number, and puts timestamp s15 before string s06. "endAt descending" keeps all
  // three 20s, with ids descending. "limitToLast with cursors" runs from 0 to (20, s04) as s19,
  // s20, s03, s09, s01, s07, s02, s04, and keeps s02 and s04.
  const std::vector<Case> cases = {
      {"everything by id", Q(), kAll},
      {"== matches int and double", Q().Where("plays", "==", 20), {"s02", "s04", "s10"}},
      {"== 0 matches -0.0", Q().Where("plays", "==", 0), {"s19", "s20"}},
      {"== beyond 2^53 is exact", Q().Where("plays", "==", two53_plus_1), {"s17"}},
      {"== 2^53 as double", Q().Where("plays", "==", 9007199254740992.0), {"s18"}},
      {"> keeps to numbers",
       Q().Where("plays", ">", 10),
       {"s07", "s02", "s04", "s10", "s13", "s18", "s17", "s16"}},
      {"< 0", Q().Where("plays", "<", 0), {"s12", "s14"}},
      {"two ranges on one field",
       Q().Where("plays", ">=", 0).Where("plays", "<=", 10),
       {"s19", "s20", "s03", "s09", "s01"}},
      {"string range", Q().Where("plays", ">", "a"), {"s06"}},
      {"timestamp range", Q().Where("plays", "<", Timestamp{10}), {"s15"}},
      {"!= skips null, missing and equal values",
       Q().Where("plays", "!=", 20),
       {"s11", "s12", "s14", "s19", "s20", "s03", "s09", "s01", "s07", "s13", "s18", "s17", "s16",
        "s15", "s06"}},
      {"not-in",
       Q().Where("plays", "not-in", Array{20, "high", true}),
       {"s12", "s14", "s19", "s20", "s03", "s09", "s01", "s07", "s13", "s18", "s17", "s16", "s15"}},
      {"in with null",
       Q().Where("plays", "in", Array{20, 5, "high", nullptr}),
       {"s02", "s03", "s04", "s05", "s06", "s10"}},
      {"array-contains ignores non-arrays",
       Q().Where("tags", "array-contains", "live"),
       {"s01", "s04", "s06", "s09", "s10", "s14", "s19"}},
      {"array-contains-any",
       Q().Where("tags", "array-contains-any", Array{"remix", "demo"}),
       {"s01", "s02", "s06", "s07", "s09", "s13", "s19"}},
      {"array-contains an array", Q().Where("tags", "array-contains", Array{"nested"}), {"s12"}},
      {"== empty array", Q().Where("tags", "==", Array{}), {"s03"}},
      {"== NaN", Q().Where("rating", "==", kNaN), {"s03"}},
      {"in with NaN", Q().Where("rating", "in", Array{kNaN, 1}), {"s03", "s08", "s20"}},
      {"> skips NaN", Q().Where("rating", ">", 4), {"s01", "s05", "s14", "s04", "s12"}},
      {"!= skips NaN and missing",
       Q().Where("rating", "!=", 3),
       {"s13", "s08", "s20", "s06", "s15", "s09", "s10", "s19", "s01", "s05", "s14", "s04", "s12"}},
      {"nested field range", Q().Where("stats.likes", ">=", 5), {"s10", "s02"}},
      {"== whole map", Q().Where("stats", "==", Map{{"likes", 3}}), {"s01", "s03"}},
      {"== null", Q().Where("genre", "==", nullptr), {"s09"}},
      {"equality with order desc",
       Q().Where("genre", "==", "rock").OrderBy("plays", kDesc),
       {"s06", "s15", "s10", "s01", "s03", "s19", "s12"}},
      {"two order fields, id follows the last", by_genre_then_rating, genre_then_rating},
      {"limit", Q(by_genre_then_rating).Limit(5), {"s09", "s04", "s18", "s17", "s08"}},
      {"limitToLast", Q(by_genre_then_rating).LimitToLast(3), {"s15", "s06", "s03"}},
      {"limit 0", Q(by_genre_then_rating).Limit(0), {}},
      {"startAfter a value",
       Q().OrderBy("plays").Start({20}, false),
       {"s13", "s18", "s17", "s16", "s15", "s06"}},
      {"startAt a value and id",
       Q().OrderBy("plays").Start({20, "s04"}, true),
       {"s04", "s10", "s13", "s18", "s17", "s16", "s15", "s06"}},
      {"startAfter with id, endBefore",
       Q().OrderBy("plays").Start({20, "s04"}, false).End({two53_plus_1}, false),
       {"s10", "s13", "s18"}},
      {"endAt descending",
       Q().OrderBy("plays", kDesc).End({20}, true),
       {"s06", "s15", "s16", "s17", "s18", "s13", "s10", "s04", "s02"}},
      {"limitToLast with cursors",
       Q().OrderBy("plays").Start({0}, true).End({20, "s04"}, true).LimitToLast(2),
       {"s02", "s04"}},
      {"id cursor", Q().Start({"s17"}, false), {"s18", "s19", "s20"}},
      {"id cursor with limit", Q().End({"s03"}, false).Limit(1), {"s01"}},
      {"equality with order desc and cursor",
       Q().Where("genre", "==", "pop").OrderBy("title", kDesc).Start({"Nova"}, false),
       {"s11", "s07", "s05", "s02"}},
      {"equality with id cursor",
       Q().Where("genre", "==", "pop").Start({"s07"}, false),
       {"s11", "s14", "s16", "s20"}},
      {"in with id cursors and limitToLast",
       Q().Where("genre", "in", Array{"pop", "jazz"})
           .Start({"s04"}, true)
           .End({"s16"}, false)
           .LimitToLast(3),
       {"s11", "s13", "s14"}},
      {"equality with limit", Q().Where("genre", "==", "pop").Limit(2), {"s02", "s05"}},
      {"equality with limitToLast", Q().Where("genre", "==", "pop").LimitToLast(2), {"s16", "s20"}},
      {"ranges on two fields order by field path",
       Q().Where("rating", ">", 2).Where("plays", "<", 10),
       {"s12", "s14", "s19", "s09"}},
      {"order by a field some lack", Q().OrderBy("stats.likes", kDesc).Limit(2), {"s04", "s02"}},
      {"order by a field nobody has", Q().OrderBy("missing"), {}},
      {"in with order and limit",
       Q().Where("genre", "in", Array{"jazz", "pop"}).OrderBy("rating", kDesc).Limit(3),
       {"s04", "s14", "s05"}},
      {"array-contains with range",
       Q().Where("tags", "array-contains", "live").Where("plays", ">", 5),
       {"s09", "s01", "s04", "s10"}},
      {"array-contains with order and cursor",
       Q().Where("tags", "array-contains", "live").OrderBy("title", kDesc).Start({"Jolt"}, false),
       {"s09", "s06", "s04", "s01"}},
  };
  // Each mismatch reports the case name.
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.query), c.expected) << c.name;
  }
  auto view = View();
  // CountQuery counts what RunQuery returns, so the limit caps seven matches at three.
  EXPECT_EQ(*CountQuery(*view, Q().Where("tags", "array-contains", "live")), 7);
  EXPECT_EQ(*CountQuery(*view, Q().Where("tags", "array-contains", "live").Limit(3)), 3);
}

// Values longer than the index key cap share one cut key; the results must stay exact.
TEST_F(ExecutorTest, ValuesBeyondTheKeyCapStayExact) {
  // Ten bytes past the cap, so a, b and c differ only beyond it and share one cut index key.
  const std::string prefix(store::kMaxIndexKeyBytes + 10, 'x');
  const Value a = prefix + "a";
  const Value b = prefix + "b";
  const Value c = prefix + "c";
  // Id order runs against value order, so a cut key's id order cannot pass for value order.
  Store("songs",
        {{"i1", {{"s", c}}}, {"i2", {{"s", b}}}, {"i3", {{"s", a}}}, {"i4", {{"s", "y"}}}});
  struct Case {
    Query query;
    Ids expected;
  };
  // With the cut key shared, values must still be compared in full. "> a" gives b, then c, then
  // the short "y", as i2, i1, i4. Descending after c with limit 1 must give b (i2).
  const std::vector<Case> cases = {
      {Q().Where("s", ">", a), {"i2", "i1", "i4"}},
      {Q().Where("s", "<", c), {"i3", "i2"}},
      {Q().Where("s", "==", b), {"i2"}},
      {Q().Where("s", "in", Array{a, c}), {"i1", "i3"}},
      {Q().OrderBy("s").Start({a}, false), {"i2", "i1", "i4"}},
      {Q().OrderBy("s", kDesc).Start({c}, false).Limit(1), {"i2"}},
      {Q().OrderBy("s").Limit(2), {"i3", "i2"}},
  };
  // On a mismatch, the case's index in the table is printed.
  for (const Case& c : cases) EXPECT_EQ(Run(c.query), c.expected) << (&c - cases.data());
}

TEST_F(ExecutorTest, ListCollectionReturnsDirectChildrenInIdOrder) {
  // b is stored before a, so the listing shows id order rather than write order.
  Store("songs", {{"b", {{"n", 1}}}, {"a", {{"n", 2}}}});
  // A document in songs/a/takes sits below songs but not directly in it, so the listing has two
  // entries.
  Store("songs/a/takes", {{"t1", {{"n", 3}}}});
  auto view = View();
  auto listed = ListCollection(*view, *ResourcePath::ParseCollection("songs"));
  ASSERT_TRUE(listed.ok());
  ASSERT_EQ(listed->size(), 2u);
  EXPECT_EQ((*listed)[0].path.ToString(), "songs/a");
  EXPECT_EQ((*listed)[1].path.ToString(), "songs/b");
  // Fields come back decoded as written.
  EXPECT_EQ((*listed)[1].fields, (Map{{"n", 1}}));
}

}  // namespace
}  // namespace lyravine::query
