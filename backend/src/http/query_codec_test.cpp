/*
 * Tests the wire decoders for queries and for listen messages. A full query must come through with
 * every part in place. Each kind of malformed query must fail as invalid-argument with a message
 * that begins at the offending place. Client messages must decode their ids, refuse bad shapes,
 * and still yield an id for a message that cannot be parsed.
 */
#include "http/query_codec.h"

#include <gtest/gtest.h>

#include "http/listen_message.h"

namespace lyravine::http {
namespace {

using nlohmann::json;

// One request uses every key at once, so a part dropped by the decoder shows up as a wrong or
// missing field.
TEST(QueryCodecTest, DecodesEveryPart) {
  auto query = ParseQueryRequest(json::parse(R"({"query":{
    "collection":"users/u1/songs",
    "where":[{"field":"title_lower","op":">=","value":"k"},
             {"field":"genre","op":"in","value":["pop","rock"]}],
    "orderBy":[{"field":"title_lower"},{"field":"createdAt","direction":"desc"}],
    "limit":10,"limitToLast":true,
    "startAfter":["k",{"$timestamp":5}],"endAt":["m"]}})"));
  // A failed decode would make every later check meaningless, so the test stops here and prints
  // the status.
  ASSERT_TRUE(query.ok()) << query.status().ToString();
  EXPECT_EQ(query->collection.ToString(), "users/u1/songs");
  ASSERT_EQ(query->filters.size(), 2u);
  EXPECT_EQ(query->filters[0].op, query::Operator::kGreaterOrEqual);
  EXPECT_EQ(query->filters[0].value, Value("k"));
  EXPECT_EQ(query->filters[1].op, query::Operator::kIn);
  EXPECT_TRUE(query->filters[1].value.is_array());
  ASSERT_EQ(query->order_by.size(), 2u);
  EXPECT_EQ(query->order_by[0].direction, query::Direction::kAscending);
  EXPECT_EQ(query->order_by[1].direction, query::Direction::kDescending);
  EXPECT_EQ(query->limit, 10);
  EXPECT_TRUE(query->limit_to_last);
  ASSERT_TRUE(query->start.has_value());
  EXPECT_FALSE(query->start->inclusive);
  // The second cursor value arrives as {"$timestamp":5} and must decode into a typed Timestamp,
  // not a plain object.
  EXPECT_EQ(query->start->values[1], Value(Timestamp{5}));
  ASSERT_TRUE(query->end.has_value());
  // "endAt" gives an inclusive end, and "startAfter" above gives an exclusive start.
  EXPECT_TRUE(query->end->inclusive);
}

// Each case needs only the start of its message to match. Errors from ValidateQuery are checked
// only for the "query: " prefix, since their wording belongs to that function.
TEST(QueryCodecTest, RefusalsNameTheOffendingPlace) {
  struct Case {
    std::string query;
    std::string message_start;
  };
  const std::vector<Case> cases = {
      {R"({})", "query.collection: missing"},
      {R"({"collection":"a/b"})", "query.collection: "},
      {R"({"collection":"a","limit":1.5})", "query.limit: expected a 64-bit integer"},
      {R"({"collection":"a","limit":-1})", "query: "},
      {R"({"collection":"a","limitToLast":true})", "query: "},
      {R"({"collection":"a","extra":1})", "query: unknown key \"extra\""},
      {R"({"collection":"a","where":{}})", "query.where: expected an array"},
      {R"({"collection":"a","where":[{"field":"x","value":1}]})", "query.where[0].op: missing"},
      {R"({"collection":"a","where":[{"op":"==","value":1}]})", "query.where[0].field: missing"},
      {R"({"collection":"a","where":[{"field":"x","op":"=="}]})", "query.where[0].value: missing"},
      {R"({"collection":"a","where":[{"field":"x","op":"=","value":1}]})",
       "query.where[0].op: unknown operator \"=\""},
      {R"({"collection":"a","where":[{"field":"x","op":"==","value":{"$bad":1}}]})",
       "query.where[0].value: "},
      {R"({"collection":"a","where":[{"field":"x","op":"in","value":[]}]})", "query: "},
      {R"({"collection":"a","orderBy":[{"field":"x","direction":"up"}]})",
       "query.orderBy[0].direction: expected"},
      {R"({"collection":"a","orderBy":[{"field":"x"}],"endAt":[1],"endBefore":[1]})",
       "query: endAt and endBefore may not be combined"},
      {R"({"collection":"a","orderBy":[{"field":"x"}],"startAt":1})",
       "query.startAt: expected an array"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    // Each case is wrapped in {"query": ...} so that it passes through ParseQueryRequest and its
    // places begin with "query".
    auto query = ParseQueryRequest({{"query", json::parse(c.query)}});
    ASSERT_FALSE(query.ok());
    EXPECT_EQ(query.status().code(), Code::kInvalidArgument);
    EXPECT_EQ(query.status().message().substr(0, c.message_start.size()), c.message_start)
        << query.status().message();
  }
}

// A listen needs a target with exactly one of "query" or "document", and an unlisten needs only
// its id.
TEST(ListenMessageTest, DecodesListenAndUnlisten) {
  auto listen = ParseClientMessage(
      json::parse(R"({"type":"listen","id":3,"target":{"query":{"collection":"a"}}})"));
  ASSERT_TRUE(listen.ok()) << listen.status().ToString();
  EXPECT_EQ(listen->id, 3);
  EXPECT_TRUE(listen->target.query.has_value());
  EXPECT_FALSE(listen->target.document.has_value());
  auto unlisten = ParseClientMessage(json::parse(R"({"type":"unlisten","id":-4})"));
  ASSERT_TRUE(unlisten.ok());
  EXPECT_EQ(unlisten->type, ClientMessage::Type::kUnlisten);
  // Negative ids are accepted as they are.
  EXPECT_EQ(unlisten->id, -4);
}

// Bad shapes include a non-object, a missing type, a missing or empty target, both targets at
// once, a collection path given as a document, a target on an unlisten, and an unknown type.
TEST(ListenMessageTest, RefusesMalformedMessagesAndKeepsTheirId) {
  const std::vector<std::string> bad = {
      R"([])",
      R"({"id":1})",
      R"({"type":"listen","id":1})",
      R"({"type":"listen","id":1,"target":{}})",
      R"({"type":"listen","id":1,"target":{"document":"a/b","query":{"collection":"a"}}})",
      R"({"type":"listen","id":1,"target":{"document":"a"}})",
      R"({"type":"unlisten","id":1,"target":{"document":"a/b"}})",
      R"({"type":"ping","id":1})",
  };
  for (const std::string& text : bad) {
    SCOPED_TRACE(text);
    const json message = json::parse(text);
    EXPECT_EQ(ParseClientMessage(message).status().code(), Code::kInvalidArgument);
  }
  // MessageId still finds an integer id in a message whose type is unknown, so that a refusal can
  // name the message it answers.
  EXPECT_EQ(MessageId(json::parse(R"({"type":"ping","id":9})")), 9);
  // An id given as a string yields no id.
  EXPECT_EQ(MessageId(json::parse(R"({"type":"ping","id":"9"})")), std::nullopt);
  // A fractional id is refused as invalid-argument.
  EXPECT_EQ(ParseClientMessage(json::parse(R"({"type":"listen","id":1.5})")).status().code(),
            Code::kInvalidArgument);
}

}  // namespace
}  // namespace lyravine::http
