// A fixture for the payment service: the real server with its access rules, helpers to make
// listeners and artists as registration does, to call the payment callables, to walk the
// payment pages like a browser, and to read the service's own records through the operator
// commands (which need the server stopped, so reading restarts it on the same data).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "command_output.h"
#include "server_fixture.h"

namespace lyravine::testing {

class PaymentsTest : public ::testing::Test {
 protected:
  struct Person {
    std::string uid;
    std::string token;
  };

  void SetUp() override { Start(); }

  void Start() {
    server_ = std::make_unique<ServerProcess>(
        kServerBinary, data_.path(),
        std::vector<std::string>{"--password-hash-memory-mib", "8", "--password-hash-passes", "1"});
    client_ = std::make_unique<HttpClient>(server_->port());
  }

  std::string OwnOrigin() const { return "http://127.0.0.1:" + std::to_string(server_->port()); }

  static std::map<std::string, std::string> As(const Person& person) {
    return {{"Authorization", "Bearer " + person.token}};
  }

  // Signs up `email` and writes the user record as registration does; an artist also gets the
  // self support record.
  Person Register(const std::string& email, const std::string& name, bool artist) {
    const HttpResponse signed_up = client_->Post(
        "/auth/v1/signUp", nlohmann::json{{"email", email}, {"password", "secret1"}}.dump());
    EXPECT_EQ(signed_up.status, 200) << signed_up.body;
    const Person person{signed_up.Json()["user"]["uid"], signed_up.Json()["idToken"]};
    nlohmann::json writes = nlohmann::json::array();
    writes.push_back({{"set", "users/" + person.uid},
                      {"fields",
                       {{"uid", person.uid},
                        {"name", name},
                        {"isArtist", artist},
                        {"artistName", artist ? name : ""}}}});
    if (artist) {
      writes.push_back({{"set", "users/" + person.uid + "/fan_of/" + person.uid},
                        {"fields", {{"artistID", person.uid}}}});
    }
    const HttpResponse committed =
        client_->Post("/v1/commit", nlohmann::json{{"writes", writes}}.dump(), As(person));
    EXPECT_EQ(committed.status, 200) << committed.body;
    return person;
  }

  HttpResponse CallWith(const std::string& name, const nlohmann::json& data,
                        const std::map<std::string, std::string>& headers) {
    return client_->Post("/functions/europe-west3/" + name, nlohmann::json{{"data", data}}.dump(),
                         headers);
  }
  HttpResponse Call(const std::string& name, const nlohmann::json& data, const Person& caller) {
    return CallWith(name, data, As(caller));
  }

  // The address of a new checkout page of `fan` for `artist`, asked for from the client in a
  // browser (whose paid page then redirects back with 303) unless `headers` name an Origin.
  std::string Checkout(const Person& fan, const Person& artist, bool premium,
                       std::map<std::string, std::string> headers = {}) {
    headers.merge(As(fan));
    headers.emplace("Origin", "http://localhost:5173");
    const HttpResponse answer =
        CallWith(premium ? "createPremiumCheckoutSessionV2" : "createCheckoutSessionV2",
                 {{"artistUid", artist.uid}}, headers);
    EXPECT_EQ(answer.status, 200) << answer.body;
    return answer.status == 200 ? answer.Json()["result"]["url"].get<std::string>() : "";
  }

  // The request target of one of the service's own addresses (they name the Host the call
  // named, which for this client is 127.0.0.1 without a port).
  static std::string TargetOf(const std::string& url) {
    EXPECT_EQ(url.rfind("http://127.0.0.1", 0), 0U) << url;
    const std::size_t pay = url.find("/pay/");
    EXPECT_NE(pay, std::string::npos) << url;
    return pay == std::string::npos ? url : url.substr(pay);
  }

  HttpResponse Open(const std::string& url) { return client_->Get(TargetOf(url)); }

  static std::string FormToken(const std::string& html) {
    std::smatch match;
    EXPECT_TRUE(std::regex_search(html, match, std::regex("name=\"token\" value=\"([^\"]*)\"")))
        << html;
    return match.size() > 1 ? match[1].str() : "";
  }

  // Posts a form as the page's own browser window does: from the service's own origin.
  HttpResponse PostForm(const std::string& url, const std::map<std::string, std::string>& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
      if (!body.empty()) body += '&';
      body += name + '=';
      for (const unsigned char c : value) {
        if (std::isalnum(c)) {
          body += static_cast<char>(c);
        } else {
          static constexpr char kHex[] = "0123456789ABCDEF";
          body += {'%', kHex[c >> 4], kHex[c & 15]};
        }
      }
    }
    return client_->Post(
        TargetOf(url), body,
        {{"Content-Type", "application/x-www-form-urlencoded"}, {"Origin", OwnOrigin()}});
  }

  static std::map<std::string, std::string> CardFields(const std::string& token,
                                                       const std::string& number) {
    return {{"token", token},    {"action", "pay"}, {"number", number},
            {"expiry", "12/39"}, {"cvc", "123"},    {"name", "Test Payer"}};
  }

  // Opens the checkout page and pays it with `number`; the answer to the post.
  HttpResponse Pay(const std::string& url, const std::string& number = "4242 4242 4242 4242") {
    const HttpResponse page = Open(url);
    EXPECT_EQ(page.status, 200) << page.body;
    return PostForm(url, CardFields(FormToken(page.body), number));
  }

  // A document as a client reads it (support records and user records are public).
  nlohmann::json Read(const std::string& path) {
    const HttpResponse read = client_->Get("/v1/documents/" + path);
    EXPECT_EQ(read.status, 200) << read.body;
    return read.Json();
  }
  // The tier a support record holds: "" when absent, "fan" for a record without `tier`.
  std::string TierOf(const std::string& path) {
    const nlohmann::json record = Read(path);
    if (!record["exists"]) return "";
    return record["fields"].value("tier", std::string("fan"));
  }

  // Waits, at most 10 s, until `path` is absent (triggers run after the commit).
  bool BecomesAbsent(const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (!Read(path)["exists"]) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // Runs an operator command with the server stopped, then starts it again on the same data.
  CommandOutput Operator(std::vector<std::string> args) {
    EXPECT_EQ(server_->Terminate(), 0) << server_->Log();
    args.push_back("--data");
    args.push_back(data_.path().string());
    CommandOutput output = RunForOutput(kServerBinary, args);
    EXPECT_EQ(output.exit_code, 0) << output.out;
    Start();
    return output;
  }

  // `payments list`: every ledger entry, oldest first.
  std::vector<nlohmann::json> Ledger() {
    std::vector<nlohmann::json> entries;
    const std::string out = Operator({"payments", "list"}).out;
    std::size_t start = 0;
    for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
      entries.push_back(nlohmann::json::parse(out.substr(start, end - start)));
    }
    return entries;
  }

  // A reserved record, read with service rights.
  nlohmann::json ServiceRecord(const std::string& path) {
    return nlohmann::json::parse(Operator({"docs", "get", path}).out);
  }

  // The "Is now a Fan." notifications `artist` received.
  nlohmann::json NewFanNotices(const Person& artist) {
    const HttpResponse listed =
        client_->Get("/v1/documents/users/" + artist.uid + "/notifications/3/3", As(artist));
    EXPECT_EQ(listed.status, 200) << listed.body;
    return listed.Json()["documents"];
  }

  TempDir data_;
  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<HttpClient> client_;
};

}  // namespace lyravine::testing
