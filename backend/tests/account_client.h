// Account operations over HTTP for integration tests, sent as a client at a chosen address: the
// address goes in X-Forwarded-For, which a server started with `--trusted-proxy 127.0.0.1`
// believes.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "http_client.h"

namespace lyravine::testing {

class AccountClient {
 public:
  // An empty `address` sends no X-Forwarded-For: the client is 127.0.0.1.
  AccountClient(uint16_t port, std::string address) : http_(port), address_(std::move(address)) {}

  // POST /auth/v1/<operation>, as the holder of `id_token` when one is given.
  HttpResponse Call(const std::string& operation, const nlohmann::json& body,
                    const std::string& id_token = "") {
    std::map<std::string, std::string> headers;
    if (!address_.empty()) headers["X-Forwarded-For"] = address_;
    if (!id_token.empty()) headers["Authorization"] = "Bearer " + id_token;
    return http_.Post("/auth/v1/" + operation, body.dump(), headers);
  }
  // Call, expecting 200; the answer, or {} after a failed expectation.
  nlohmann::json CallOk(const std::string& operation, const nlohmann::json& body,
                        const std::string& id_token = "") {
    const HttpResponse response = Call(operation, body, id_token);
    EXPECT_EQ(response.status, 200) << operation << ": " << response.body;
    return response.status == 200 ? response.Json() : nlohmann::json::object();
  }
  // The wire code of a failed call ("auth/...", or a plain code), "" on success.
  std::string CodeOf(const std::string& operation, const nlohmann::json& body,
                     const std::string& id_token = "") {
    const HttpResponse response = Call(operation, body, id_token);
    return response.status == 200 ? "" : response.Json().value("code", "");
  }

 private:
  HttpClient http_;
  std::string address_;
};

}  // namespace lyravine::testing
