// The account routes over HTTP against the real server: the shapes of the answers, sessions,
// and the error codes. Time-dependent rules (lockout, recent sign-in) are covered by the unit
// tests of the account service, which move a manual clock.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "server_fixture.h"

namespace lyravine::testing {
namespace {

using nlohmann::json;

// Adds auth helpers on top of ServerTest, whose client_, server_ and data_ the tests use; no
// X-Forwarded-For is sent, so every request comes from 127.0.0.1.
class AccountsTest : public ServerTest {
 protected:
  // POST /auth/v1/<operation>; an empty id_token sends no Authorization header, which is how the
  // "unauthenticated" case in ErrorCodes is made.
  HttpResponse Call(const std::string& operation, const json& body,
                    const std::string& id_token = "") {
    std::map<std::string, std::string> headers;
    if (!id_token.empty()) headers["Authorization"] = "Bearer " + id_token;
    return client_->Post("/auth/v1/" + operation, body.dump(), headers);
  }
  // On a status other than 200 it records a failure and returns an empty object instead of parsing
  // the error body, so the test goes on and reports its later expectations too.
  json CallOk(const std::string& operation, const json& body, const std::string& id_token = "") {
    HttpResponse response = Call(operation, body, id_token);
    EXPECT_EQ(response.status, 200) << operation << ": " << response.body;
    return response.status == 200 ? response.Json() : json::object();
  }
  // Every account made here shares the password secret1, which the tests later sign in with.
  json SignUp(const std::string& email) {
    return CallOk("signUp", {{"email", email}, {"password", "secret1"}});
  }
  // The code of the one mail in the outbox.
  std::string VerificationCode() {
    // Collects every outbox file; exactly one is expected, so a test calling this must have sent
    // exactly one mail on this server.
    std::vector<std::filesystem::path> mails;
    for (const auto& entry : std::filesystem::directory_iterator(data_.path() / "outbox")) {
      mails.push_back(entry.path());
    }
    EXPECT_EQ(mails.size(), 1u);
    if (mails.size() != 1) return "";
    std::ifstream file(mails.front());
    std::stringstream text;
    text << file.rdbuf();
    // The code is read as the 43 characters right after this marker, and an absent marker yields
    // an empty string.
    const std::string marker = "Your verification code: ";
    const std::size_t at = text.str().find(marker);
    return at == std::string::npos ? "" : text.str().substr(at + marker.size(), 43);
  }
};

TEST_F(AccountsTest, SignUpSignInRefreshAndSignOut) {
  // The mixed-case address is stored lowercased, as the user.email check below shows.
  const json session = SignUp("Ann@Example.org");
  EXPECT_EQ(session["expiresIn"], 3600);
  EXPECT_EQ(session["user"]["email"], "ann@example.org");
  EXPECT_EQ(session["user"]["emailVerified"], false);
  const std::string uid = session["user"]["uid"];
  EXPECT_EQ(uid.size(), 28u);

  const json account = CallOk("getAccount", json::object(), session["idToken"]);
  EXPECT_EQ(account["user"]["uid"], uid);

  const json signed_in = CallOk("signIn", {{"email", "ann@example.org"}, {"password", "secret1"}});
  EXPECT_EQ(signed_in["user"]["uid"], uid);
  // A refresh token works once: refreshing with signed_in's token succeeds, and the same token
  // then answers 401.
  const json refreshed = CallOk("refresh", {{"refreshToken", signed_in["refreshToken"]}});
  EXPECT_EQ(refreshed["user"]["uid"], uid);
  EXPECT_EQ(Call("refresh", {{"refreshToken", signed_in["refreshToken"]}}).status, 401)
      << "a used refresh token stops working";

  // signOut revokes the given refresh token, so refreshing with it afterwards is 401
  // auth/user-token-expired.
  CallOk("signOut", {{"refreshToken", refreshed["refreshToken"]}});
  HttpResponse revoked = Call("refresh", {{"refreshToken", refreshed["refreshToken"]}});
  EXPECT_EQ(revoked.status, 401);
  EXPECT_EQ(revoked.Json()["code"], "auth/user-token-expired");
}

TEST_F(AccountsTest, ChangesVerificationAndDeletion) {
  const json session = SignUp("ann@x.io");
  // changePassword answers with a new session; the old password fails at once and the new one
  // works.
  const json changed = CallOk("changePassword", {{"password", "another1"}}, session["idToken"]);
  EXPECT_EQ(Call("signIn", {{"email", "ann@x.io"}, {"password", "secret1"}}).status, 401);
  CallOk("signIn", {{"email", "ann@x.io"}, {"password", "another1"}});

  const json moved = CallOk("changeEmail", {{"email", "anna@x.io"}}, changed["idToken"]);
  EXPECT_EQ(moved["user"]["email"], "anna@x.io");
  CallOk("sendVerification", json::object(), moved["idToken"]);
  const json verified = CallOk("verifyEmail", {{"code", VerificationCode()}});
  EXPECT_EQ(verified["user"]["emailVerified"], true);
  EXPECT_EQ(Call("verifyEmail", {{"code", VerificationCode()}}).Json()["code"],
            "auth/invalid-action-code");

  // deleteAccount runs with the token from reauthenticate; that token then reports
  // auth/user-token-expired, and the freed address can sign up again.
  const json again = CallOk("reauthenticate", {{"password", "another1"}}, moved["idToken"]);
  CallOk("deleteAccount", json::object(), again["idToken"]);
  EXPECT_EQ(Call("getAccount", json::object(), again["idToken"]).Json()["code"],
            "auth/user-token-expired");
  SignUp("anna@x.io");
}

// Account records sit in the reserved __accounts collection; reading one by its uid is 403 even
// though the account exists.
TEST_F(AccountsTest, AccountRecordsAreClosedToClients) {
  const json session = SignUp("ann@x.io");
  const std::string uid = session["user"]["uid"];
  EXPECT_EQ(client_->Get("/v1/documents/__accounts/" + uid).status, 403);
}

TEST_F(AccountsTest, ErrorCodes) {
  const json session = SignUp("ann@x.io");
  const std::string token = session["idToken"];
  std::string tampered = token;
  // Changes the last character of the ID token to another one ('B' if it was 'A', else 'A'), so
  // the token no longer verifies and getAccount answers auth/invalid-id-token.
  tampered.back() = tampered.back() == 'A' ? 'B' : 'A';
  struct Case {
    std::string operation;
    json body;
    std::string id_token;
    int status;
    std::string code;
  };
  const std::vector<Case> cases = {
      {"signUp",
       {{"email", "ANN@x.io"}, {"password", "secret1"}},
       "",
       409,
       "auth/email-already-in-use"},
      {"signUp", {{"email", "ann"}, {"password", "secret1"}}, "", 400, "auth/invalid-email"},
      {"signUp", {{"email", "bob@x.io"}, {"password", "12345"}}, "", 400, "auth/weak-password"},
      {"signIn",
       {{"email", "ann@x.io"}, {"password", "wrong-1"}},
       "",
       401,
       "auth/invalid-credential"},
      {"signIn",
       {{"email", "bob@x.io"}, {"password", "secret1"}},
       "",
       401,
       "auth/invalid-credential"},
      {"refresh", {{"refreshToken", "nonsense"}}, "", 401, "auth/user-token-expired"},
      {"getAccount", json::object(), tampered, 401, "auth/invalid-id-token"},
      {"getAccount", json::object(), "", 401, "unauthenticated"},
      {"signIn", {{"email", "ann@x.io"}}, "", 400, "invalid-argument"},
      {"signIn", {{"email", "ann@x.io"}, {"password", 7}}, "", 400, "invalid-argument"},
      {"signUp",
       {{"email", "b@x.io"}, {"password", "secret1"}, {"extra", 1}},
       "",
       400,
       "invalid-argument"},
  };
  for (const Case& c : cases) {
    HttpResponse response = Call(c.operation, c.body, c.id_token);
    EXPECT_EQ(response.status, c.status) << c.operation << " " << c.body.dump();
    EXPECT_EQ(response.Json()["code"], c.code) << c.operation << " " << response.body;
  }
  // GET on an auth route is 405 rather than 404: the route exists, but only for POST.
  EXPECT_EQ(client_->Get("/auth/v1/signIn").status, 405);
}

TEST_F(AccountsTest, LogNeverShowsSecrets) {
  const json session = SignUp("ann@x.io");
  CallOk("sendVerification", json::object(), session["idToken"]);
  // The log is read after the sign-up and the mail send, so it covers both; VerificationCode only
  // reads the outbox.
  const std::string log = server_->Log();
  for (const std::string& secret :
       {std::string("secret1"), session["idToken"].get<std::string>(),
        session["refreshToken"].get<std::string>(), VerificationCode()}) {
    EXPECT_EQ(log.find(secret), std::string::npos);
  }
}

TEST_F(AccountsTest, OperatorDisablesAndDeletesAccounts) {
  SignUp("ann@x.io");
  SignUp("bob@x.io");
  // The server is stopped before the users subcommands run against the same data directory.
  ASSERT_EQ(server_->Terminate(), 0);
  const std::string data = data_.path().string();
  EXPECT_EQ(RunToExit(kServerBinary, {"users", "disable", "ANN@x.io", "--data", data}), 0);
  EXPECT_EQ(RunToExit(kServerBinary, {"users", "delete", "bob@x.io", "--data", data}), 0);
  EXPECT_EQ(RunToExit(kServerBinary, {"users", "delete", "bob@x.io", "--data", data}), 1);
  EXPECT_EQ(RunToExit(kServerBinary, {"users", "frobnicate", "--data", data}), 2);
  server_ = std::make_unique<ServerProcess>(kServerBinary, data_.path());
  client_ = std::make_unique<HttpClient>(server_->port());
  EXPECT_EQ(Call("signIn", {{"email", "ann@x.io"}, {"password", "secret1"}}).Json()["code"],
            "auth/user-disabled");
  EXPECT_EQ(Call("signIn", {{"email", "bob@x.io"}, {"password", "secret1"}}).Json()["code"],
            "auth/invalid-credential");
  SignUp("bob@x.io");
}

}  // namespace
}  // namespace lyravine::testing
