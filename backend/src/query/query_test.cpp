#include "query/query.h"

#include <gtest/gtest.h>

namespace lyravine::query {
namespace {

FieldPath Field(std::string_view text) { return *FieldPath::Parse(text); }

Query Base() { return Query{*ResourcePath::ParseCollection("songs")}; }

Filter Where(std::string_view field, std::string_view op, Value value) {
  return {Field(field), *ParseOperator(op), std::move(value)};
}

TEST(Operators, ParseAndNameRoundTrip) {
  for (std::string_view name :
       {"==", "!=", "<", "<=", ">", ">=", "array-contains", "in", "array-contains-any", "not-in"}) {
    const std::optional<Operator> op = ParseOperator(name);
    ASSERT_TRUE(op.has_value()) << name;
    EXPECT_EQ(OperatorName(*op), name);
  }
  EXPECT_FALSE(ParseOperator("=").has_value());
  EXPECT_FALSE(ParseOperator("array_contains").has_value());
}

TEST(ValidateQuery, RefusesMalformedQueriesTable) {
  struct Case {
    std::string name;
    Query query;
    std::string message_part;
  };
  std::vector<Case> cases;
  auto add = [&](std::string name, auto change, std::string message_part) {
    Query query = Base();
    change(query);
    cases.push_back({std::move(name), std::move(query), std::move(message_part)});
  };
  add(
      "document path", [](Query& q) { q.collection = *ResourcePath::Parse("songs/s1"); },
      "collection path");
  add(
      "in without array", [](Query& q) { q.filters = {Where("a", "in", 1)}; }, "needs an array");
  add(
      "empty not-in", [](Query& q) { q.filters = {Where("a", "not-in", Array{})}; },
      "at least one value");
  add(
      "31 values", [](Query& q) { q.filters = {Where("a", "array-contains-any", Array(31))}; },
      "at most 30");
  add(
      "two array filters",
      [](Query& q) {
        q.filters = {Where("a", "array-contains", 1), Where("b", "array-contains-any", Array{1})};
      },
      "only one array-contains");
  add(
      "two not-in",
      [](Query& q) {
        q.filters = {Where("a", "not-in", Array{1}), Where("b", "not-in", Array{1})};
      },
      "only one not-in");
  add(
      "not-in with !=",
      [](Query& q) {
        q.filters = {Where("a", "not-in", Array{1}), Where("b", "!=", 1)};
      },
      "not-in filter with a !=");
  add(
      "empty filter field",
      [](Query& q) {
        q.filters = {Filter{FieldPath(), Operator::kEqual}};
      },
      "field path");
  add(
      "empty order field", [](Query& q) { q.order_by = {OrderBy{}}; }, "field path");
  add(
      "negative limit", [](Query& q) { q.limit = -1; }, "negative");
  add(
      "limitToLast without limit", [](Query& q) { q.limit_to_last = true; }, "needs a limit");
  add(
      "cursor longer than order and id",
      [](Query& q) {
        q.order_by = {{Field("a")}};
        q.start = Cursor{{1, "id", 3}};
      },
      "3 values");
  add(
      "cursor id not a string",
      [](Query& q) {
        q.order_by = {{Field("a")}};
        q.end = Cursor{{1, 2}};
      },
      "document id");
  add(
      "cursor id with a slash", [](Query& q) { q.start = Cursor{{"a/b"}}; }, "document id");

  for (const Case& c : cases) {
    const Status status = ValidateQuery(c.query);
    EXPECT_EQ(status.code(), Code::kInvalidArgument) << c.name;
    EXPECT_NE(status.message().find(c.message_part), std::string::npos)
        << c.name << ": " << status.message();
  }
}

TEST(ValidateQuery, AcceptsWellFormedQueries) {
  Query query = Base();
  query.filters = {Where("a", "in", Array(30)), Where("b", ">", 1), Where("c", "<", 2),
                   Where("d", "array-contains", 1), Where("e", "!=", 1)};
  query.order_by = {{Field("z"), Direction::kDescending}};
  query.limit = 0;
  query.limit_to_last = true;
  // Effective order: z, b, c, e; a cursor may hold all four and the id.
  query.start = Cursor{{1, 2, 3, 4, "id"}};
  query.end = Cursor{{1}};
  EXPECT_TRUE(ValidateQuery(query).ok()) << ValidateQuery(query).ToString();
}

TEST(EffectiveOrder, AppendsInequalityFieldsThenIdTable) {
  struct Case {
    std::vector<Filter> filters;
    std::vector<OrderBy> order_by;
    std::vector<std::string> expected;  // "field asc|desc"
    Direction id_direction;
  };
  const Direction kAsc = Direction::kAscending;
  const Direction kDesc = Direction::kDescending;
  const std::vector<Case> cases = {
      {{}, {}, {}, kAsc},
      {{Where("a", "==", 1)}, {}, {}, kAsc},
      {{Where("b", ">", 1), Where("a", "!=", 1), Where("b", "<", 5)}, {}, {"a asc", "b asc"}, kAsc},
      {{Where("a", "not-in", Array{1})}, {{Field("c"), kDesc}}, {"c desc", "a asc"}, kDesc},
      {{Where("c", "<", 1)}, {{Field("c"), kDesc}}, {"c desc"}, kDesc},
      {{}, {{Field("x"), kDesc}, {Field("y"), kAsc}}, {"x desc", "y asc"}, kAsc},
  };
  for (const Case& c : cases) {
    Query query = Base();
    query.filters = c.filters;
    query.order_by = c.order_by;
    std::vector<std::string> order;
    for (const OrderBy& o : EffectiveOrder(query)) {
      order.push_back(o.field.ToString() + (o.direction == kAsc ? " asc" : " desc"));
    }
    EXPECT_EQ(order, c.expected);
    EXPECT_EQ(IdDirection(query), c.id_direction);
  }
}

TEST(MatchesFilters, TypeAndNullRulesTable) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    Filter filter;
    Value value;
    bool matches;
  };
  const std::vector<Case> cases = {
      {Where("f", ">", 5), 6.5, true},
      {Where("f", ">", 5), "6", false},    // ranges stay within the type class
      {Where("f", "<", "b"), 1, false},    // numbers sort below strings, yet do not match
      {Where("f", "<=", 1.0), 1, true},    // integers and doubles compare as numbers
      {Where("f", "<", 5), nan, false},    // NaN takes part in no range
      {Where("f", ">", nan), 1, false},    //
      {Where("f", "==", nan), nan, true},  // NaN equals only NaN
      {Where("f", "!=", 1), nan, false},   //
      {Where("f", "in", Array{nan}), nan, true},
      {Where("f", "!=", 1), nullptr, false},  // != and not-in never match null
      {Where("f", "!=", nullptr), 0, true},
      {Where("f", "not-in", Array{2}), nullptr, false},
      {Where("f", "not-in", Array{2}), 3, true},
      {Where("f", "==", nullptr), nullptr, true},
      {Where("f", "array-contains", 1), Array{1.0, 2}, true},
      {Where("f", "array-contains", 1), 1, false},
      {Where("f", "array-contains-any", Array{3, 2}), Array{1, 2}, true},
      {Where("f", "in", Array{Array{1}}), Array{1}, true},
  };
  for (const Case& c : cases) {
    Query query = Base();
    query.filters = {c.filter};
    EXPECT_EQ(MatchesFilters(query, Map{{"f", c.value}}), c.matches)
        << OperatorName(c.filter.op) << " case #" << (&c - cases.data());
    EXPECT_FALSE(MatchesFilters(query, Map{{"g", c.value}})) << "a missing field never matches";
  }
}

}  // namespace
}  // namespace lyravine::query
