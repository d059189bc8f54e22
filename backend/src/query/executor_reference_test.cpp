// Checks the executor against a brute-force reference: every document filtered with
// MatchesFilters and WithinCursors, sorted with CompareInQueryOrder, then cut by the limit.
// Random documents and queries (fixed seed) cover the plans, mixed types, cut index keys and
// cursors far beyond what a hand-written table can.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>

#include "core/value_codec.h"
#include "query/executor.h"
#include "store/index_encoding.h"
#include "store/sqlite/sqlite_engine.h"
#include "store/test_writes.h"
#include "temp_dir.h"

namespace lyravine::query {
namespace {

// Filters every stored document, sorts the survivors in query order, then cuts: limit keeps the
// first entries and limitToLast the last ones without reversing. With five matches, limitToLast(2)
// keeps the fourth and fifth in query order, which is how RunQuery must return them.
std::vector<Document> Reference(const std::vector<Document>& all, const Query& query) {
  std::vector<Document> out;
  for (const Document& d : all) {
    if (MatchesFilters(query, d.fields) && WithinCursors(query, d)) out.push_back(d);
  }
  std::sort(out.begin(), out.end(), [&](const Document& a, const Document& b) {
    return CompareInQueryOrder(query, a, b) < 0;
  });
  if (query.limit && static_cast<int64_t>(out.size()) > *query.limit) {
    const auto keep = static_cast<std::ptrdiff_t>(*query.limit);
    if (query.limit_to_last) {
      out.erase(out.begin(), out.end() - keep);
    } else {
      out.resize(static_cast<std::size_t>(keep));
    }
  }
  return out;
}

// Renders a failing query for the assertion message; each value's encoding is cut to 40 characters
// so the over-long strings in the pool stay readable.
std::string Describe(const Query& query) {
  std::string out;
  for (const Filter& f : query.filters) {
    out += " where(" + f.field.ToString() + " " + std::string(OperatorName(f.op)) + " " +
           EncodeValue(f.value).substr(0, 40) + ")";
  }
  for (const OrderBy& o : query.order_by) {
    out +=
        " orderBy(" + o.field.ToString() + (o.direction == Direction::kAscending ? ")" : " desc)");
  }
  if (query.limit)
    out += (query.limit_to_last ? " limitToLast(" : " limit(") + std::to_string(*query.limit) + ")";
  for (const auto& [name, cursor] : {std::pair{"start", query.start}, {"end", query.end}}) {
    if (!cursor) continue;
    out += std::string(" ") + name + (cursor->inclusive ? "At(" : "Excl(");
    for (const Value& v : cursor->values) out += EncodeValue(v).substr(0, 40) + " ";
    out += ")";
  }
  return out;
}

class RandomQueries {
 public:
  // The pool mixes the value types with the pairs most easily confused: NaN, 0 against -0.0, the
  // integer 2^53+1 against the double 2^53, and two strings longer than kMaxIndexKeyBytes that
  // differ only past the cap and so share a cut index key.
  explicit RandomQueries(uint32_t seed) : random_(seed) {
    const std::string long_prefix(store::kMaxIndexKeyBytes + 100, 'x');
    pool_ = {nullptr,
             false,
             true,
             std::numeric_limits<double>::quiet_NaN(),
             -1,
             0,
             -0.0,
             1,
             1.0,
             2,
             2.5,
             int64_t{1} << 53,
             (int64_t{1} << 53) + 1,
             9007199254740992.0,
             Timestamp{1},
             Timestamp{2},
             "a",
             "b",
             "ab",
             long_prefix + "a",
             long_prefix + "b",
             Bytes{"z"},
             Array{1},
             Array{1, 2},
             Map{{"k", 1}}};
  }

  // One to four pieces drawn from upper and lower case letters, a digit, a two-byte UTF-8 sequence
  // and a tilde.
  std::string Id() {
    static const std::vector<std::string> kPieces = {"a", "b", "B", "0", "\xC3\xA9", "~"};
    std::string id;
    const int length = 1 + Below(4);
    for (int i = 0; i < length; ++i) id += kPieces[Below(kPieces.size())];
    return id;
  }

  // Fields a and b are each present five times in six. t is present two times in three, and then
  // one time in eight it is a single pooled value instead of an array of zero to three. m, a map
  // holding x, is present half the time.
  Map Fields() {
    Map fields;
    for (const char* name : {"a", "b"}) {
      if (Below(6) != 0) fields[name] = Pick();
    }
    if (Below(3) != 0) {
      Array tags;
      for (int n = Below(4); n > 0; --n) tags.push_back(Pick());
      fields["t"] = Below(8) == 0 ? Pick() : Value(std::move(tags));
    }
    if (Below(2) == 0) fields["m"] = Map{{"x", Pick()}};
    return fields;
  }

  // Up to three filters, each with any operator value below 10 on a random field; list operators
  // get one to three values. Many draws break the query rules, and the test skips those
  // ValidateQuery rejects.
  Query Next(const ResourcePath& collection, const std::vector<std::string>& ids) {
    static const std::vector<std::string> kFields = {"a", "b", "t", "m.x", "m"};
    Query query{collection};
    for (int n = Below(4); n > 0; --n) {
      const auto op = static_cast<Operator>(Below(10));
      Value operand = Pick();
      if (op == Operator::kIn || op == Operator::kNotIn || op == Operator::kArrayContainsAny) {
        Array values;
        for (int k = 1 + Below(3); k > 0; --k) values.push_back(Pick());
        operand = std::move(values);
      }
      query.filters.push_back({Field(kFields[Below(kFields.size())]), op, std::move(operand)});
    }
    // Up to two order fields: m.x one time in three, otherwise a or b.
    for (int n = Below(3); n > 0; --n) {
      query.order_by.push_back({Field(kFields[Below(3) == 0 ? 3 : Below(2)]),
                                Below(2) == 0 ? Direction::kAscending : Direction::kDescending});
    }
    // Half the queries get a limit from 0 to 7, and a third of those make it limitToLast.
    if (Below(2) == 0) query.limit = Below(8);
    query.limit_to_last = query.limit && Below(3) == 0;
    const std::size_t order_size = EffectiveOrder(query).size();
    if (Below(3) == 0) query.start = RandomCursor(order_size, ids);
    if (Below(3) == 0) query.end = RandomCursor(order_size, ids);
    return query;
  }

 private:
  static FieldPath Field(const std::string& text) { return *FieldPath::Parse(text); }

  int Below(std::size_t n) { return static_cast<int>(random_() % n); }
  Value Pick() { return pool_[Below(pool_.size())]; }

  // Draws zero to order_size + 1 values: positions within the order get pooled values and later
  // ones a stored id, so cursors range from empty to longer than the order.
  Cursor RandomCursor(std::size_t order_size, const std::vector<std::string>& ids) {
    Cursor cursor{{}, Below(2) == 0};
    const std::size_t values = Below(order_size + 2);
    for (std::size_t i = 0; i < values; ++i) {
      cursor.values.push_back(i < order_size ? Pick() : Value(ids[Below(ids.size())]));
    }
    return cursor;
  }

  std::mt19937 random_;
  std::vector<Value> pool_;
};

// The fixed seed makes every run draw the same documents and queries, so a failure repeats.
TEST(ExecutorReference, RandomQueriesMatchBruteForce) {
  testing::TempDir dir;
  auto engine = std::move(store::OpenSqliteEngine(dir.path())).value();
  const ResourcePath collection = *ResourcePath::ParseCollection("c");
  RandomQueries random(20240611);
  std::vector<std::string> ids;
  {
    auto txn = std::move(engine->BeginWrite()).value();
    for (int i = 0; i < 300; ++i) {
      const std::string id = random.Id();
      ASSERT_TRUE(store::PutFieldsForTest(*txn, collection.Child(id), random.Fields()).ok());
      ids.push_back(id);
    }
    ASSERT_TRUE(txn->Commit().ok());
  }
  auto view = std::move(engine->BeginRead()).value();
  // The reference reads the documents back through the same view, so both sides see the same
  // stored values.
  const std::vector<Document> all = std::move(ListCollection(*view, collection)).value();

  int checked = 0;
  int nonempty = 0;
  // Stops after 600 valid queries or 1500 draws. The bounds below require enough valid queries and
  // enough non-empty answers that agreement on empty results alone cannot pass.
  for (int attempt = 0; attempt < 1500 && checked < 600; ++attempt) {
    const Query query = random.Next(collection, ids);
    if (!ValidateQuery(query).ok()) continue;
    ++checked;
    auto result = RunQuery(*view, query);
    ASSERT_TRUE(result.ok()) << result.status().ToString();
    std::vector<std::string> got;
    std::vector<std::string> want;
    for (const Document& d : *result) got.push_back(d.path.id());
    for (const Document& d : Reference(all, query)) want.push_back(d.path.id());
    nonempty += !want.empty();
    // Compares ids in order, so a wrong sort fails as surely as a wrong selection.
    ASSERT_EQ(got, want) << "query #" << checked << ":" << Describe(query);
  }
  EXPECT_GE(checked, 500);
  EXPECT_GE(nonempty, 100) << "the random queries should select documents often";
}

}  // namespace
}  // namespace lyravine::query
