// Requests the server must refuse, each with its status and code, leaving the data unchanged.
#include <gtest/gtest.h>

#include "server_fixture.h"

namespace lyravine::testing {
namespace {

using nlohmann::json;

// Wraps 1 in `depth` nested arrays, e.g. Nested(2) is "[[1]]"; the 21-deep case uses it to go past
// the nesting limit.
std::string Nested(int depth) { return std::string(depth, '[') + "1" + std::string(depth, ']'); }

// A commit body of `count` empty sets, bulk/d0 to bulk/d<count-1>; the 501 case expects "500" in
// the message, and the last check of bulk shows none of them was written.
std::string ManyWrites(int count) {
  json writes = json::array();
  for (int i = 0; i < count; ++i) {
    writes.push_back({{"set", "bulk/d" + std::to_string(i)}, {"fields", json::object()}});
  }
  return json{{"writes", writes}}.dump();
}

// One refused request: an empty body makes it a GET, status and code are the expected answer, and
// message_part must appear in the error message; an empty message_part matches any message, since
// find of "" returns 0.
struct BadRequest {
  std::string name;
  std::string target;
  std::string body;  // empty: GET
  int status;
  std::string code;
  std::string message_part;  // the message must name the offending place
};

class BadInputTest : public ServerTest {};

TEST_F(BadInputTest, EveryBadRequestIsRefusedAndChangesNothing) {
  // With `preRelease` set, the service's own default for new songs writes nothing here.
  CommitOk(json::parse(
      R"([{"set":"songs/s1","fields":{"title":"keep","plays":1,"preRelease":false}}])"));
  // The served text of songs before any case; every case must leave it identical, so even a partly
  // applied commit would show.
  const std::string before = client_->Get("/v1/documents/songs").body;
  // One MiB plus 16 bytes of text, so this single field pushes songs/s1 past the 1 MiB limit; that
  // case expects 429 resource-exhausted, not 400.
  const std::string big_text(std::size_t{1024} * 1024 + 16, 'x');
  // Several commits put valid writes before the bad one, so a commit is refused whole: e.g. the
  // update of songs/none follows a valid set of songs/s1, yet songs stays as before; expected
  // parts such as "writes[1].fields" name the index of the offending write.
  const std::vector<BadRequest> cases = {
      {"malformed JSON", "/v1/commit", "{\"writes\":[", 400, "invalid-argument", "malformed"},
      {"read of a reserved collection", "/v1/documents/__accounts/u1", "", 403, "permission-denied",
       "reserved"},
      {"write to a reserved collection", "/v1/commit",
       R"({"writes":[{"set":"__accounts/u1","fields":{}}]})", 403, "permission-denied", "reserved"},
      {"query of a reserved collection", "/v1/query", R"({"query":{"collection":"__accounts"}})",
       403, "permission-denied", "reserved"},
      {"batch read of a reserved document", "/v1/batchGet",
       R"({"paths":["songs/s1","__accounts/u1"]})", 403, "permission-denied", "reserved"},
      {"body not an object", "/v1/commit", "[]", 400, "invalid-argument", "body"},
      {"writes not an array", "/v1/commit", R"({"writes":{}})", 400, "invalid-argument", "writes"},
      {"unknown top-level key", "/v1/commit", R"({"writes":[],"extra":1})", 400, "invalid-argument",
       "extra"},
      {"unknown write key", "/v1/commit",
       R"({"writes":[{"set":"songs/s1","fields":{},"bogus":1}]})", 400, "invalid-argument",
       "writes[0]"},
      {"fields of the wrong type", "/v1/commit",
       R"({"writes":[{"set":"songs/s1","fields":{}},{"set":"songs/s2","fields":"x"}]})", 400,
       "invalid-argument", "writes[1].fields"},
      {"version of the wrong type", "/v1/commit",
       R"({"writes":[{"verify":"songs/s1","precondition":{"version":"1"}}]})", 400,
       "invalid-argument", "writes[0].precondition.version"},
      {"unknown value tag", "/v1/commit",
       R"({"writes":[{"set":"songs/s1","fields":{"a":{"$date":1}}}]})", 400, "invalid-argument",
       "$date"},
      {"empty path segment", "/v1/commit", R"({"writes":[{"set":"songs//s1","fields":{}}]})", 400,
       "invalid-argument", "writes[0].set"},
      {"dot id", "/v1/commit", R"({"writes":[{"set":"songs/.","fields":{}}]})", 400,
       "invalid-argument", "writes[0].set"},
      {"dot-dot id", "/v1/commit", R"({"writes":[{"delete":"songs/.."}]})", 400, "invalid-argument",
       "writes[0].delete"},
      {"collection path for a write", "/v1/commit",
       R"({"writes":[{"set":"songs/s1","fields":{}},{"set":"songs/s1/tracks","fields":{}},
                     {"set":"songs/s2","fields":{}},{"set":"songs","fields":{}}]})",
       400, "invalid-argument", "writes[1].set"},
      {"two kinds in one write", "/v1/commit",
       R"({"writes":[{"set":"songs/s1","delete":"songs/s1"}]})", 400, "invalid-argument",
       "writes[0]"},
      {"transform with two operations", "/v1/commit",
       R"({"writes":[{"update":"songs/s1","transforms":[{"field":"plays","increment":1,"delete":true}]}]})",
       400, "invalid-argument", "writes[0].transforms[0]"},
      {"increment by a string", "/v1/commit",
       R"({"writes":[{"update":"songs/s1","transforms":[{"field":"plays","increment":"1"}]}]})",
       400, "invalid-argument", "increment"},
      {"merge on an update", "/v1/commit",
       R"({"writes":[{"update":"songs/s1","fields":{"a":1},"merge":true}]})", 400,
       "invalid-argument", "merge"},
      {"verify without precondition", "/v1/commit", R"({"writes":[{"verify":"songs/s1"}]})", 400,
       "invalid-argument", "precondition"},
      {"bad update field path", "/v1/commit",
       R"({"writes":[{"update":"songs/s1","fields":{"a..b":1}}]})", 400, "invalid-argument",
       "writes[0].fields"},
      {"501 writes", "/v1/commit", ManyWrites(501), 400, "invalid-argument", "500"},
      {"document over 1 MiB", "/v1/commit",
       json{{"writes", {{{"set", "songs/s1"}, {"fields", {{"big", big_text}}}}}}}.dump(), 429,
       "resource-exhausted", ""},
      {"21-deep nesting", "/v1/commit",
       R"({"writes":[{"set":"songs/s1","fields":{"deep":)" + Nested(21) + "}}]}", 400,
       "invalid-argument", "deeper"},
      {"update of an absent document", "/v1/commit",
       R"({"writes":[{"set":"songs/s1","fields":{}},{"update":"songs/none","fields":{"a":1}}]})",
       404, "not-found", ""},
      {"unknown operator", "/v1/query",
       R"({"query":{"collection":"songs","where":[{"field":"plays","op":"~=","value":1}]}})", 400,
       "invalid-argument", "query.where[0].op"},
      {"missing operator", "/v1/query",
       R"({"query":{"collection":"songs","where":[{"field":"plays","value":1}]}})", 400,
       "invalid-argument", "query.where[0].op"},
      {"document path as a collection", "/v1/count", R"({"query":{"collection":"songs/s1"}})", 400,
       "invalid-argument", "query.collection"},
      {"startAt and startAfter", "/v1/query",
       R"({"query":{"collection":"songs","orderBy":[{"field":"plays"}],"startAt":[1],"startAfter":[1]}})",
       400, "invalid-argument", "startAt"},
      {"in without an array", "/v1/query",
       R"({"query":{"collection":"songs","where":[{"field":"plays","op":"in","value":1}]}})", 400,
       "invalid-argument", "query"},
      {"collection path in batchGet", "/v1/batchGet", R"({"paths":["songs/s1","songs"]})", 400,
       "invalid-argument", "paths[1]"},
      {"malformed percent escape", "/v1/documents/songs/s%2", "", 400, "invalid-argument",
       "percent"},
      {"escaped slash in an id", "/v1/documents/songs/a%2Fb", "", 400, "invalid-argument", "/"},
      {"empty segment in a URL", "/v1/documents/songs//s1", "", 400, "invalid-argument", "empty"},
      {"unknown route", "/v1/nowhere", "", 404, "not-found", "/v1/nowhere"},
      {"wrong method", "/v1/query", "", 405, "invalid-argument", "POST"},
  };
  // All cases share one server, so a case that changed data would also fail the check after every
  // later case; SCOPED_TRACE names the case.
  for (const BadRequest& c : cases) {
    SCOPED_TRACE(c.name);
    // A non-empty body is POSTed; the "wrong method" case thus sends GET to /v1/query, which
    // accepts only POST.
    HttpResponse response =
        c.body.empty() ? client_->Get(c.target) : client_->Post(c.target, c.body);
    EXPECT_EQ(response.status, c.status) << response.body;
    const json error = response.Json();
    EXPECT_EQ(error["code"], c.code);
    EXPECT_NE(error["message"].get<std::string>().find(c.message_part), std::string::npos)
        << error["message"];
    EXPECT_EQ(client_->Get("/v1/documents/songs").body, before);
  }
  // The 501-write commit must not have written even one of its documents.
  EXPECT_EQ(client_->Get("/v1/documents/bulk").Json()["documents"].size(), 0u);
}

TEST_F(BadInputTest, OversizeBodyIs413AndTheServerStaysUp) {
  // A 17 MiB body is over the request size limit and is answered 413 with the JSON error.
  const std::string body(std::size_t{17} * 1024 * 1024, ' ');
  HttpResponse response = client_->Post("/v1/commit", body);
  EXPECT_EQ(response.status, 413);
  EXPECT_EQ(response.Json()["code"], "resource-exhausted");
  // Health is checked on a new connection, since the one that sent the oversize body may be
  // closed.
  HttpClient fresh(server_->port());
  EXPECT_EQ(fresh.Get("/healthz").status, 200);
}

TEST_F(BadInputTest, MalformedHttpIs400) {
  // A request line that is not HTTP gets a JSON 400 invalid-argument.
  HttpResponse response = client_->SendRaw("GARBAGE\r\n\r\n");
  EXPECT_EQ(response.status, 400);
  EXPECT_EQ(response.Json()["code"], "invalid-argument");
  // A single 32 KiB header gets 431.
  HttpResponse huge_header = client_->SendRaw(
      "GET /healthz HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(std::size_t{32} * 1024, 'a') +
      "\r\n\r\n");
  EXPECT_EQ(huge_header.status, 431);
}

}  // namespace
}  // namespace lyravine::testing
