/*
 * Tests the response encoders by comparing their text with exact strings or parsed JSON. The cases
 * are a present and an absent document, an error message cut inside a UTF-8 character, and
 * snapshot bodies for both target kinds.
 */
#include "http/response_codec.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/value_codec.h"

namespace lyravine::http {
namespace {

// The fields JSON is produced by EncodeFields, as stored documents would carry it, so the test
// sees the same text the server splices in.
Document MakeDocument(const std::string& path, Map fields, int64_t version) {
  Document document;
  document.path = *ResourcePath::Parse(path);
  document.fields_json = EncodeFields(fields);
  document.fields = std::move(fields);
  document.create_time = Timestamp{100};
  document.update_time = Timestamp{200};
  document.version = version;
  return document;
}

TEST(ResponseCodecTest, DocumentsCarryTheirStoredJson) {
  std::string out;
  // The quote in the path checks that paths are escaped, while the fields JSON is inserted as
  // stored.
  AppendDocument(out, MakeDocument("users/u\"1", Map{{"a", Value(1.0)}}, 7));
  EXPECT_EQ(out, R"({"path":"users/u\"1","exists":true,"fields":{"a":1.0},"createTime":100,)"
                 R"("updateTime":200,"version":7})");
  docs::DocumentRead absent{*ResourcePath::Parse("users/none"), std::nullopt, 0};
  EXPECT_EQ(EncodeDocumentReads({absent}),
            R"({"documents":[{"path":"users/none","exists":false,"version":0}]})");
}

TEST(ResponseCodecTest, ErrorsStayValidJsonWhateverTheMessage) {
  // Cutting E2 9C off its final byte makes two invalid sequences, so the expected message has two
  // U+FFFD replacements before the quote.
  const std::string cut_in_a_character = "bad id \"\xE2\x9C";
  const std::string text = EncodeError(InvalidArgument(cut_in_a_character + "\"\n"));
  const auto json = nlohmann::json::parse(text);
  EXPECT_EQ(json["code"], "invalid-argument");
  EXPECT_EQ(json["message"], "bad id \"\xEF\xBF\xBD\xEF\xBF\xBD\"\n");
}

TEST(ResponseCodecTest, SnapshotBodiesFollowTheTarget) {
  docs::Snapshot snapshot;
  snapshot.version = 4;
  snapshot.read_time = Timestamp{9};
  const ResourcePath target = *ResourcePath::Parse("a/b");
  // A "{" is prepended because the body starts just after the message's opening brace.
  auto document_json = nlohmann::json::parse("{" + EncodeSnapshotBody(snapshot, &target));
  EXPECT_EQ(document_json, nlohmann::json::parse(R"({"version":4,"readTime":9,
      "document":{"path":"a/b","exists":false,"version":0}})"));

  // Adding a document and changes makes the query-target output differ from the document-target
  // output above.
  snapshot.documents.push_back(MakeDocument("a/c", Map{}, 4));
  snapshot.changes.push_back(
      {docs::DocumentChange::Type::kAdded, *ResourcePath::Parse("a/c"), -1, 0});
  snapshot.changes.push_back(
      {docs::DocumentChange::Type::kRemoved, *ResourcePath::Parse("a/d"), 0, -1});
  auto query_json = nlohmann::json::parse("{" + EncodeSnapshotBody(snapshot, nullptr));
  EXPECT_EQ(query_json["documents"][0]["path"], "a/c");
  EXPECT_EQ(query_json["changes"], nlohmann::json::parse(R"([
      {"type":"added","path":"a/c","oldIndex":-1,"newIndex":0},
      {"type":"removed","path":"a/d","oldIndex":0,"newIndex":-1}])"));
}

}  // namespace
}  // namespace lyravine::http
