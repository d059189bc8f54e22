/*
 * Exercises the callable-functions route of a running server through the ServerTest fixture's
 * client. Unknown function names and regions, including an empty or missing name, answer 404
 * NOT_FOUND with a string message. A GET answers 405, a bad bearer token answers 401
 * UNAUTHENTICATED, and a malformed call body answers 400 INVALID_ARGUMENT.
 */
#include <gtest/gtest.h>

#include "server_fixture.h"

namespace lyravine::testing {
namespace {

class FunctionsTest : public ServerTest {};

TEST_F(FunctionsTest, UnknownFunctionsAndRegionsAnswerNotFound) {
  for (const char* target :
       {"/functions/europe-west3/noSuchFunction", "/functions/us-central1/noSuchFunction",
        "/functions/europe-west3/", "/functions/europe-west3"}) {
    SCOPED_TRACE(target);
    HttpResponse response = client_->Post(target, R"({"data": {"x": 1}})");
    EXPECT_EQ(response.status, 404);
    EXPECT_EQ(response.Json()["error"]["status"], "NOT_FOUND");
    EXPECT_TRUE(response.Json()["error"]["message"].is_string());
  }
}

TEST_F(FunctionsTest, RefusesBadCallsWithCallableErrors) {
  HttpResponse wrong_method = client_->Get("/functions/europe-west3/anything");
  EXPECT_EQ(wrong_method.status, 405);

  HttpResponse bad_token = client_->Post("/functions/europe-west3/anything", R"({"data": null})",
                                         {{"Authorization", "Bearer not-a-token"}});
  EXPECT_EQ(bad_token.status, 401);
  EXPECT_EQ(bad_token.Json()["error"]["status"], "UNAUTHENTICATED");

  // The bodies are unparseable JSON, a top-level array and a data key starting with "$". Each
  // expects 400 even though "anything" names no function, so the body is checked before the name
  // is looked up.
  for (const char* body : {"{", "[1]", R"({"data": {"$nope": 1}})"}) {
    SCOPED_TRACE(body);
    HttpResponse response = client_->Post("/functions/europe-west3/anything", body);
    EXPECT_EQ(response.status, 400);
    EXPECT_EQ(response.Json()["error"]["status"], "INVALID_ARGUMENT");
  }
}

}  // namespace
}  // namespace lyravine::testing
