/*
 * Creates benchmark accounts in two ways: over the HTTP sign-up endpoint, or directly through an
 * AccountService. Both return the uid and ID token as a BenchAccount, and both throw
 * std::runtime_error on failure.
 */
#include "bench_account.h"

#include <stdexcept>
#include <string>

#include "core/value_codec.h"

namespace lyravine::bench {

std::string CredentialsJson(const std::string& email, const std::string& password) {
  std::string body = R"({"email":)";
  // The values go through AppendJsonString, so the body reads
  // {"email":<email>,"password":<password>}.
  AppendJsonString(body, email);
  body += R"(,"password":)";
  AppendJsonString(body, password);
  body += '}';
  return body;
}

BenchAccount SignUp(testing::HttpClient& client, const std::string& email,
                    const std::string& password) {
  const auto answer = client.Post("/auth/v1/signUp", CredentialsJson(email, password));
  // Any status other than 200 counts as a refusal, and the server's body goes into the message.
  if (answer.status != 200) throw std::runtime_error("sign-up failed: " + answer.body);
  const auto session = answer.Json();
  return BenchAccount{.uid = session.at("user").at("uid").get<std::string>(),
                      .id_token = session.at("idToken").get<std::string>()};
}

BenchAccount SignUpInStore(auth::AccountService& accounts, const std::string& email) {
  // The counter persists across calls, so each call in the process gets the next address.
  static int next_address = 0;
  ++next_address;
  const std::string address =
      "10.0." + std::to_string(next_address / 250) + "." + std::to_string(next_address % 250 + 1);
  auto session = accounts.SignUp(email, "bench-password", address);
  if (!session.ok()) throw std::runtime_error("sign-up failed: " + session.status().ToString());
  return BenchAccount{.uid = session->account.uid, .id_token = session->id_token};
}

}  // namespace lyravine::bench
