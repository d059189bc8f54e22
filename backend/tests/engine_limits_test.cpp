// Documents whose arrays or index entries would make every later write of them expensive are
// refused, against the real server.
#include <gtest/gtest.h>

#include "core/limits.h"
#include "server_fixture.h"

namespace lyravine::testing {
namespace {

using nlohmann::json;

// Builds the JSON array 0, 1, …, count-1; Numbers(3) is [0, 1, 2]. The values are distinct, so the
// largest one, count-1, can be looked up by an array-contains query.
json Numbers(std::size_t count) {
  json array = json::array();
  for (std::size_t i = 0; i < count; ++i) array.push_back(i);
  return array;
}

// Builds an object with fields f0, f1, …, f(count-1), each holding 1. The refusal case below
// expects one more entry than the number of fields, so count fields alone push a document past the
// entry limit.
json ManyFields(std::size_t count) {
  json map = json::object();
  for (std::size_t i = 0; i < count; ++i) map["f" + std::to_string(i)] = 1;
  return map;
}

class EngineLimitsTest : public ServerTest {};

TEST_F(EngineLimitsTest, OversizedArraysAndIndexesAreRefused) {
  // A document at the array limit, for the transform that would grow it.
  CommitOk(json::array(
      {{{"set", "people/full"}, {"fields", {{"tags", Numbers(limits::kMaxArrayElements)}}}}}));
  // One refused write: a name for the failure trace, the single write committed alone, and a piece
  // of text the error message must contain.
  struct Case {
    std::string name;
    json write;
    std::string message_part;
  };
  // The array-union case adds -1, which is not among people/full's values 0…kMaxArrayElements-1,
  // so the union would grow the array to one past the limit.
  const std::vector<Case> cases = {
      {"an array of 100,000 elements",
       {{"set", "people/p1"}, {"fields", {{"tags", Numbers(100000)}}}},
       "field \"tags\" of people/p1 holds an array of 100000 elements"},
      {"one element over the array limit",
       {{"set", "people/p1"}, {"fields", {{"tags", Numbers(limits::kMaxArrayElements + 1)}}}},
       "more than the " + std::to_string(limits::kMaxArrayElements) + " allowed"},
      {"an array nested in maps and arrays",
       {{"set", "people/p1"},
        {"fields",
         {{"profile", {{"lists", json::array({Numbers(limits::kMaxArrayElements + 1)})}}}}}},
       "field \"profile\" of people/p1 holds an array"},
      {"an update that sets a long array",
       {{"update", "people/full"}, {"fields", {{"other", Numbers(limits::kMaxArrayElements + 1)}}}},
       "field \"other\" of people/full"},
      {"an array union past the limit",
       {{"update", "people/full"},
        {"transforms", json::array({{{"field", "tags"}, {"arrayUnion", json::array({-1})}}})}},
       "field \"tags\" of people/full"},
      {"too many index entries in one map",
       {{"set", "people/p1"},
        {"fields", {{"profile", ManyFields(limits::kMaxIndexEntriesPerDocument)}}}},
       "document people/p1 has " + std::to_string(limits::kMaxIndexEntriesPerDocument + 1) +
           " index entries"},
      {"two arrays that together pass the entry limit",
       {{"set", "people/p1"},
        {"fields",
         {{"a", Numbers(limits::kMaxArrayElements)}, {"b", Numbers(limits::kMaxArrayElements)}}}},
       "index entries, more than the"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HttpResponse response = Commit(json::array({c.write}));
    EXPECT_EQ(response.status, 400) << response.body.substr(0, 300);
    // The code and message checks only make sense on a refusal, so a wrong status is reported once
    // and the case is skipped.
    if (response.status != 400) continue;
    EXPECT_EQ(response.Json()["code"], "invalid-argument");
    EXPECT_NE(response.Json()["message"].get<std::string>().find(c.message_part), std::string::npos)
        << response.Json()["message"];
  }
  // Every set case targeted people/p1, so it must not exist. people/full must still hold exactly
  // the limit after the refused update and union.
  EXPECT_FALSE(GetDocument("people/p1")["exists"].get<bool>());
  EXPECT_EQ(GetDocument("people/full")["fields"]["tags"].size(), limits::kMaxArrayElements);
}

TEST_F(EngineLimitsTest, DocumentsAtTheLimitsAreStoredAndFoundByTheirArrays) {
  // With the array's kMaxArrayElements elements, the map's fields bring the total to
  // kMaxIndexEntriesPerDocument - 3. That is under the entry limit the refusal test enforces.
  CommitOk(json::array({{{"set", "people/big"},
                         {"fields",
                          {{"tags", Numbers(limits::kMaxArrayElements)},
                           {"more", ManyFields(limits::kMaxIndexEntriesPerDocument -
                                               limits::kMaxArrayElements - 3)}}}}}));
  // A small change of the large document leaves its array and its index as they were.
  CommitOk(json::array({{{"update", "people/big"}, {"fields", {{"name", "Ann"}}}}}));
  // kMaxArrayElements - 1 is the last value Numbers put in the array, so finding it shows every
  // element was indexed, even after the later update.
  const json found = Query({{"collection", "people"},
                            {"where", json::array({{{"field", "tags"},
                                                    {"op", "array-contains"},
                                                    {"value", limits::kMaxArrayElements - 1}}})}});
  ASSERT_EQ(found.size(), 1u);
  // The name written by the update shows that the small change was stored on the large document.
  EXPECT_EQ(found[0]["fields"]["name"], "Ann");
  // A dotted path into the map finds the document, so the map's fields were indexed as well.
  EXPECT_EQ(Query({{"collection", "people"},
                   {"where", json::array({{{"field", "more.f0"}, {"op", "=="}, {"value", 1}}})}})
                .size(),
            1u);
}

}  // namespace
}  // namespace lyravine::testing
