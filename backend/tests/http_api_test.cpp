// The JSON routes against the real server: round trips, typed values, reads, queries, counts,
// commits with transforms and preconditions, routing and CORS.
#include <gtest/gtest.h>

#include "server_fixture.h"
#include "ws_client.h"

namespace lyravine::testing {
namespace {

using nlohmann::json;

// Relies on the ServerTest fixture for the server, the client and the CommitOk, GetDocument, Query
// and Paths helpers.
class HttpApiTest : public ServerTest {};

TEST_F(HttpApiTest, HealthzAnswersOk) {
  HttpResponse response = client_->Get("/healthz");
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.Json(), json({{"status", "ok"}}));
  EXPECT_EQ(response.Header("content-type"), "application/json");
}

// Each value stands for one type: a plain integer, INT64_MIN, an integral double, wrapped NaN and
// infinity, a timestamp, bytes, unicode text, null, a mixed nested list and nested maps.
TEST_F(HttpApiTest, TypedValuesSurviveARoundTrip) {
  // Not a user record: the service's own trigger adds a library to those, a change of its own.
  const std::string fields_text = R"({
    "int": 12, "big": -9223372036854775808, "double": 1.0, "half": 2.5,
    "nan": {"$double": "NaN"}, "inf": {"$double": "-Infinity"},
    "at": {"$timestamp": 1700000000123456}, "raw": {"$bytes": "AAEC/w=="},
    "text": "héllo\n", "none": null, "yes": true, "list": [1, 1.5, "x", [null]],
    "nested": {"a": {"b": 3}}, "escaped": {"$map": {"$ref": "literal"}}})";
  // The commit answer's version is compared below with the stored document's version.
  const json commit =
      CommitOk(json::array({{{"set", "people/u1"}, {"fields", json::parse(fields_text)}}}));

  const json document = GetDocument("people/u1");
  EXPECT_EQ(document["path"], "people/u1");
  EXPECT_EQ(document["exists"], true);
  EXPECT_EQ(document["version"], commit["version"]);
  EXPECT_TRUE(document["createTime"].is_number_integer());
  // A newly created document has equal create and update times.
  EXPECT_EQ(document["createTime"], document["updateTime"]);
  const json& fields = document["fields"];
  EXPECT_TRUE(fields["int"].is_number_integer());
  EXPECT_EQ(fields["int"], 12);
  // INT64_MIN must come back exact, which it could not do if integers were carried as doubles.
  EXPECT_EQ(fields["big"].get<int64_t>(), INT64_MIN);
  // 1.0 must stay a double even though its value is integral, so the integer and double types stay
  // distinct.
  EXPECT_TRUE(fields["double"].is_number_float()) << fields["double"];
  EXPECT_EQ(fields["half"], 2.5);
  // NaN and infinities have no plain JSON form, so they travel inside a "$double" wrapper in both
  // directions.
  EXPECT_EQ(fields["nan"], json({{"$double", "NaN"}}));
  EXPECT_EQ(fields["inf"], json({{"$double", "-Infinity"}}));
  EXPECT_EQ(fields["at"], json({{"$timestamp", 1700000000123456}}));
  EXPECT_EQ(fields["raw"], json({{"$bytes", "AAEC/w=="}}));
  EXPECT_EQ(fields["text"], "héllo\n");
  EXPECT_TRUE(fields["none"].is_null());
  EXPECT_EQ(fields["list"], json::parse(R"([1, 1.5, "x", [null]])"));
  EXPECT_TRUE(fields["list"][1].is_number_float());
  EXPECT_EQ(fields["nested"], json::parse(R"({"a": {"b": 3}})"));
  // A map whose keys begin with "$" travels inside a "$map" wrapper both ways, so "$ref" here
  // stays plain data and is not read as a typed value.
  EXPECT_EQ(fields["escaped"], json::parse(R"({"$map": {"$ref": "literal"}})"));
}

// A missing document answers 200 with exists false and version 0, not an error status.
TEST_F(HttpApiTest, AbsentDocumentIsAnAnswerNotAnError) {
  HttpResponse response = client_->Get("/v1/documents/users/nobody");
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.Json(), json::parse(R"({"path":"users/nobody","exists":false,"version":0})"));
}

// Unlike set, update needs the document to exist already, and the refused write leaves nothing
// behind.
TEST_F(HttpApiTest, UpdateOfAnAbsentDocumentIsNotFound) {
  HttpResponse response = Commit(json::parse(R"([{"update":"users/ghost","fields":{"a":1}}])"));
  EXPECT_EQ(response.status, 404);
  EXPECT_EQ(response.Json()["code"], "not-found");
  EXPECT_EQ(GetDocument("users/ghost")["exists"], false);
}

// Ids inside a commit body are literal, so "slash%2Fid" is stored with its percent sign. Ids in a
// URL path are percent-decoded.
TEST_F(HttpApiTest, CollectionsListInIdOrderWithPercentDecodedSegments) {
  CommitOk(json::parse(R"([{"set":"c/b","fields":{}}, {"set":"c/x y","fields":{}},
                           {"set":"c/a","fields":{}}, {"set":"c/a/sub/s1","fields":{}},
                           {"set":"c/slash%2Fid","fields":{}}])"));
  HttpResponse list = client_->Get("/v1/documents/c");
  ASSERT_EQ(list.status, 200) << list.body;
  // Sorted by id: "a" < "b" < "slash…" < "x y". c/a/sub/s1 belongs to a subcollection, so it is
  // not listed under c.
  EXPECT_EQ(Paths(list.Json()["documents"]),
            (std::vector<std::string>{"c/a", "c/b", "c/slash%2Fid", "c/x y"}));
  EXPECT_EQ(client_->Get("/v1/documents/c/x%20y").Json()["exists"], true);
  EXPECT_EQ(client_->Get("/v1/documents/c/a/sub").Json()["documents"].size(), 1u);
  // "%25" is "%": the id stored above is literally "slash%2Fid".
  EXPECT_EQ(client_->Get("/v1/documents/c/slash%252Fid").Json()["exists"], true);
}

TEST_F(HttpApiTest, QueriesAndCountsFollowFiltersOrderAndLimit) {
  CommitOk(json::parse(R"([
    {"set":"songs/s1","fields":{"title_lower":"alpha","plays":5,"genre":"pop"}},
    {"set":"songs/s2","fields":{"title_lower":"kilo","plays":9,"genre":"rock"}},
    {"set":"songs/s3","fields":{"title_lower":"lima","plays":1,"genre":"pop"}},
    {"set":"songs/s4","fields":{"title_lower":"zulu","plays":7,"genre":"pop"}},
    {"set":"songs/s5","fields":{"plays":100}}])"));
  // title_lower in [k, m) keeps kilo (s2) and lima (s3). alpha falls below k and zulu above m, and
  // s5 has no title_lower, so it matches neither range.
  const json prefix = json::parse(R"({"collection":"songs",
      "where":[{"field":"title_lower","op":">=","value":"k"},
               {"field":"title_lower","op":"<","value":"m"}],
      "orderBy":[{"field":"title_lower"}]})");
  EXPECT_EQ(Paths(Query(prefix)), (std::vector<std::string>{"songs/s2", "songs/s3"}));

  // The in filter drops s5, which has no genre. By plays descending the order is s2 9, s4 7, s1 5,
  // s3 1, and the limit of 2 keeps s2 and s4.
  const json top = json::parse(R"({"collection":"songs",
      "where":[{"field":"genre","op":"in","value":["pop","rock"]}],
      "orderBy":[{"field":"plays","direction":"desc"}],"limit":2})");
  EXPECT_EQ(Paths(Query(top)), (std::vector<std::string>{"songs/s2", "songs/s4"}));

  // By plays ascending the order is s3 1, s1 5, s4 7, s2 9, s5 100. startAfter [5] skips past s1,
  // and the limit of 2 leaves s4 then s2.
  const json after = json::parse(R"({"collection":"songs",
      "orderBy":[{"field":"plays"}],"startAfter":[5],"limit":2})");
  EXPECT_EQ(Paths(Query(after)), (std::vector<std::string>{"songs/s4", "songs/s2"}));

  HttpResponse count =
      client_->Post("/v1/count", json{{"query", json::parse(R"({"collection":"songs",
          "where":[{"field":"genre","op":"==","value":"pop"}]})")}}
                                     .dump());
  ASSERT_EQ(count.status, 200) << count.body;
  // Only s1, s3 and s4 are pop, so the count is 3.
  EXPECT_EQ(count.Json(), json({{"count", 3}}));
}

TEST_F(HttpApiTest, BatchGetAnswersInTheOrderAskedWithVersions) {
  const json commit = CommitOk(json::parse(R"([{"set":"a/1","fields":{"n":1}},
                                               {"set":"a/2","fields":{"n":2}}])"));
  // Answers come back in the order asked, and the missing path keeps its place as an absent entry.
  HttpResponse response = client_->Post("/v1/batchGet", R"({"paths":["a/2","a/missing","a/1"]})");
  ASSERT_EQ(response.status, 200) << response.body;
  const json documents = response.Json()["documents"];
  ASSERT_EQ(documents.size(), 3u);
  EXPECT_EQ(documents[0]["path"], "a/2");
  EXPECT_EQ(documents[0]["version"], commit["version"]);
  EXPECT_EQ(documents[1], json::parse(R"({"path":"a/missing","exists":false,"version":0})"));
  EXPECT_EQ(documents[2]["fields"], json({{"n", 1}}));
}

TEST_F(HttpApiTest, UpdatesApplyFieldPathsAndTransforms) {
  CommitOk(json::parse(R"([{"set":"p/1","fields":{"counts":{"1":1,"2":2},"tags":["a","b"],
                                                  "old":true,"keep":"k"}}])"));
  // Dotted field names reach into maps, and backticks quote a name that itself contains a dot. The
  // transforms run in the order listed.
  const json commit = CommitOk(json::parse(R"([{"update":"p/1",
      "fields":{"counts.2":5,"`a.b`":"dotted"},
      "transforms":[{"field":"counts.1","increment":10},
                    {"field":"at","serverTimestamp":true},
                    {"field":"tags","arrayUnion":["c","a"]},
                    {"field":"tags","arrayRemove":["b"]},
                    {"field":"old","delete":true}]}])"));
  const json fields = GetDocument("p/1")["fields"];
  // counts.1 goes from 1 to 11 through the increment, and counts.2 is overwritten with 5.
  EXPECT_EQ(fields["counts"], json({{"1", 11}, {"2", 5}}));
  // The backticks made "a.b" a single top-level field, not b inside a.
  EXPECT_EQ(fields["a.b"], "dotted");
  // The server timestamp equals the commit's commitTime.
  EXPECT_EQ(fields["at"], json({{"$timestamp", commit["commitTime"]}}));
  // The union adds only c to [a, b], since a is already present, giving [a, b, c]. Removing b then
  // leaves [a, c].
  EXPECT_EQ(fields["tags"], json({"a", "c"}));
  EXPECT_FALSE(fields.contains("old"));
  EXPECT_EQ(fields["keep"], "k");

  // merge true merges maps deeply, so counts gains 3 and keeps 1 and 2.
  CommitOk(json::parse(R"([{"set":"p/1","fields":{"counts":{"3":3}},"merge":true}])"));
  EXPECT_EQ(GetDocument("p/1")["fields"]["counts"], json({{"1", 11}, {"2", 5}, {"3", 3}}));
  // A merge list writes only the named fields: keep changes, and the empty tags in the same write
  // is ignored.
  CommitOk(json::parse(R"([{"set":"p/1","fields":{"keep":"new","tags":[]},"merge":["keep"]}])"));
  const json merged = GetDocument("p/1")["fields"];
  EXPECT_EQ(merged["keep"], "new");
  EXPECT_EQ(merged["tags"], json({"a", "c"}));
}

TEST_F(HttpApiTest, PreconditionsRefuseTheWholeCommit) {
  const json first = CommitOk(json::parse(R"([{"set":"q/1","fields":{"n":1}}])"));
  struct Case {
    std::string writes;
    int status;
    std::string code;
  };
  // Each case begins with a valid write to q/2 followed by a failing precondition: a document that
  // already exists, a wrong version, or a delete of a missing document.
  const std::vector<Case> cases = {
      {R"([{"set":"q/2","fields":{}}, {"set":"q/1","fields":{"n":2},
           "precondition":{"exists":false}}])",
       409, "already-exists"},
      {R"([{"set":"q/2","fields":{}}, {"verify":"q/1","precondition":{"version":1234567}}])", 409,
       "aborted"},
      {R"([{"set":"q/2","fields":{}}, {"delete":"q/none","precondition":{"exists":true}}])", 404,
       "not-found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.writes);
    HttpResponse response = Commit(json::parse(c.writes));
    EXPECT_EQ(response.status, c.status) << response.body;
    EXPECT_EQ(response.Json()["code"], c.code);
  }
  // q/2 never exists, so a commit with one failed precondition applies none of its writes.
  EXPECT_EQ(GetDocument("q/2")["exists"], false);
  EXPECT_EQ(GetDocument("q/1")["version"], first["version"]);
  // verify passes when the given version matches the current one, and it can guard a delete in the
  // same commit.
  const json ok =
      CommitOk(json::array({{{"verify", "q/1"}, {"precondition", {{"version", first["version"]}}}},
                            {{"delete", "q/1"}, {"precondition", {{"exists", true}}}}}));
  // Each commit gets a version greater than every earlier one.
  EXPECT_GT(ok["version"].get<int64_t>(), first["version"].get<int64_t>());
  EXPECT_EQ(GetDocument("q/1")["exists"], false);
}

TEST_F(HttpApiTest, UnknownRoutesAndWrongMethodsAreRefused) {
  HttpResponse unknown = client_->Get("/v2/nothing");
  EXPECT_EQ(unknown.status, 404);
  EXPECT_EQ(unknown.Json()["code"], "not-found");
  HttpResponse wrong = client_->Get("/v1/commit");
  EXPECT_EQ(wrong.status, 405);
  EXPECT_EQ(wrong.Json()["code"], "invalid-argument");
  // Documents are only read with GET, and all writes go through /v1/commit.
  EXPECT_EQ(client_->Post("/v1/documents/a/b", "{}").status, 405);
  // The connection stays usable after refusals.
  EXPECT_EQ(client_->Get("/healthz").status, 200);
}

// An allowed origin is echoed back with Vary: Origin. Any other origin is refused with 403 and
// gets no allow-origin header.
TEST_F(HttpApiTest, CorsEchoesOnlyAllowedOrigins) {
  HttpResponse allowed = client_->Get("/healthz", {{"Origin", "lyravine://app"}});
  EXPECT_EQ(allowed.Header("access-control-allow-origin"), "lyravine://app");
  EXPECT_EQ(allowed.Header("vary"), "Origin");
  HttpResponse other = client_->Get("/healthz", {{"Origin", "https://evil.example"}});
  EXPECT_EQ(other.status, 403);
  EXPECT_EQ(other.Header("access-control-allow-origin"), "");

  // The preflight answers 204 with the allowed methods and headers.
  HttpResponse preflight = client_->Send(boost::beast::http::verb::options, "/v1/commit", "",
                                         {{"Origin", "http://localhost:5173"},
                                          {"Access-Control-Request-Method", "POST"},
                                          {"Access-Control-Request-Headers", "content-type"}});
  EXPECT_EQ(preflight.status, 204);
  EXPECT_EQ(preflight.Header("access-control-allow-origin"), "http://localhost:5173");
  EXPECT_EQ(preflight.Header("access-control-allow-methods"), "GET, POST, OPTIONS");
  EXPECT_EQ(preflight.Header("access-control-allow-headers"), "Content-Type, Authorization");

  // A WebSocket handshake is checked for origin and route as well: the helper gives 0 for the
  // accepted case and the refusal status otherwise.
  EXPECT_EQ(
      WebSocketHandshakeStatus(server_->port(), "/v1/listen", {{"Origin", "https://evil.example"}}),
      403);
  EXPECT_EQ(WebSocketHandshakeStatus(server_->port(), "/v1/listen", {{"Origin", "lyravine://app"}}),
            0);
  EXPECT_EQ(WebSocketHandshakeStatus(server_->port(), "/v1/elsewhere", {}), 404);
}

// The foreign Origin alone is enough to refuse the write, even for a request that needs no
// preflight. The read afterwards confirms nothing was stored.
TEST_F(HttpApiTest, ForeignPageCannotWriteWithASimpleRequest) {
  // A browser sends a text/plain POST from any page without a preflight.
  HttpResponse refused =
      client_->Post("/v1/commit", R"({"writes":[{"set":"a/b","fields":{"x":1}}]})",
                    {{"Origin", "https://evil.example"}, {"Content-Type", "text/plain"}});
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(refused.Json()["code"], "permission-denied");
  EXPECT_EQ(client_->Get("/v1/documents/a/b").Json()["exists"], false);
}

TEST(HttpApiOriginsTest, ConfiguredOriginsReplaceTheDefaults) {
  TempDir data;
  ServerProcess server(kServerBinary, data.path(), {"--allow-origin", "https://app.example"});
  HttpClient client(server.port());
  EXPECT_EQ(client.Get("/healthz", {{"Origin", "https://app.example"}})
                .Header("access-control-allow-origin"),
            "https://app.example");
  EXPECT_EQ(client.Get("/healthz", {{"Origin", "lyravine://app"}}).status, 403);
}

}  // namespace
}  // namespace lyravine::testing
