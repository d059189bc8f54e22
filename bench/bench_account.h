// A signed-in account on a running server, for the benchmarks that need one.
#pragma once

#include <map>
#include <string>

#include "auth/account_service.h"
#include "http_client.h"

namespace lyravine::bench {

struct BenchAccount {
  std::string uid;
  std::string id_token;

  // The header that makes a request this account's.
  std::map<std::string, std::string> Authorization() const {
    return {{"Authorization", "Bearer " + id_token}};
  }
};

// The JSON body of signUp and signIn.
std::string CredentialsJson(const std::string& email, const std::string& password);

// Creates the account over /auth/v1/signUp; throws std::runtime_error when the server refuses.
BenchAccount SignUp(testing::HttpClient& client, const std::string& email,
                    const std::string& password);

// Creates the account in the store of a service that is not running yet, each from an address
// of its own (the service limits sign-ups per address); throws std::runtime_error on failure.
BenchAccount SignUpInStore(auth::AccountService& accounts, const std::string& email);

}  // namespace lyravine::bench
