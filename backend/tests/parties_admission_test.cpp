// The party callables against the real server: who may start, join and buy a ticket for a
// party in each state, what a start and an admission write, concurrent joins at the audience
// limit, the reminder mails, and the service clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <regex>
#include <thread>

#include "parties_fixture.h"

namespace lyravine::testing {
namespace {

using json = nlohmann::json;

enum class Caller { kSignedOut, kHost, kCoHost, kTicketHolder, kGuest };

struct CallCase {
  Caller caller;
  const char* callable;
  json party_id;        // the `partyId` sent
  int status;           // HTTP status of the answer
  const char* code;     // the error's status name; "" for success
  const char* message;  // the start of the refusal's message
};

class PartyCallablesTest : public PartiesTest {
 protected:
  void SetUp() override {
    PartiesTest::SetUp();
    host_ = SignUp("host");
    cohost_ = SignUp("cohost");
    holder_ = SignUp("holder");
    guest_ = SignUp("guest");
    // Every state, free and paid, with the co-host; the ticket holder holds every paid one.
    json writes = json::array();
    for (const char* state : {"scheduled", "live", "ended", "cancelled"}) {
      for (const bool paid : {false, true}) {
        const std::string id = std::string(state) + (paid ? "-paid" : "-free");
        writes.push_back({{"set", "listeningParties/" + id},
                          {"fields", PartyFields(host_, {{"status", state},
                                                         {"coHostIDs", {cohost_.uid}},
                                                         {"price", paid ? 4.99 : 0},
                                                         {"freeForAll", !paid}})}});
        if (paid) {
          writes.push_back({{"set", "users/" + holder_.uid + "/purchasedParties/" + id},
                            {"fields", {{"partyId", id}, {"amountCents", 499}}}});
        }
      }
    }
    writes.push_back({{"set", "listeningParties/live-full"},
                      {"fields", PartyFields(host_, {{"status", "live"},
                                                     {"coHostIDs", {cohost_.uid}},
                                                     {"peopleMax", 100},
                                                     {"participantCount", 100}})}});
    CommitOk(writes);
  }

  const Person* Who(Caller caller) const {
    switch (caller) {
      case Caller::kSignedOut:
        return nullptr;
      case Caller::kHost:
        return &host_;
      case Caller::kCoHost:
        return &cohost_;
      case Caller::kTicketHolder:
        return &holder_;
      case Caller::kGuest:
        return &guest_;
    }
    return nullptr;
  }

  void Expect(const std::vector<CallCase>& cases) {
    for (const CallCase& c : cases) {
      const HttpResponse answer = Call(c.callable, {{"partyId", c.party_id}}, Who(c.caller));
      const std::string context = std::string(c.callable) + " " + c.party_id.dump() + " as " +
                                  std::to_string(static_cast<int>(c.caller)) + ": " + answer.body;
      EXPECT_EQ(answer.status, c.status) << context;
      const json body = json::parse(answer.body, nullptr, false);
      if (std::string(c.code).empty()) {
        EXPECT_TRUE(body.contains("result")) << context;
        continue;
      }
      EXPECT_EQ(body["error"]["status"], c.code) << context;
      EXPECT_EQ(body["error"]["message"].get<std::string>().rfind(c.message, 0), 0U) << context;
    }
  }

  Person host_, cohost_, holder_, guest_;
};

constexpr const char* kStart = "startListeningPartyV2";
constexpr const char* kJoin = "joinListeningPartyV2";
constexpr const char* kCheckout = "createPartyCheckoutSessionV2";

TEST_F(PartyCallablesTest, CallersTimesPartyStatesTimesTicketsAndSeats) {
  const std::string long_id(1501, 'p');
  // clang-format off
  Expect({
      // Every callable: signed-in callers only, then a well-formed party id, then a party.
      {Caller::kSignedOut,    kStart,    "scheduled-free", 401, "UNAUTHENTICATED", ""},
      {Caller::kSignedOut,    kJoin,     "live-free",      401, "UNAUTHENTICATED", ""},
      {Caller::kSignedOut,    kCheckout, "scheduled-paid", 401, "UNAUTHENTICATED", ""},
      {Caller::kHost,         kStart,    nullptr,          400, "INVALID_ARGUMENT", "partyId"},
      {Caller::kGuest,        kJoin,     7,                400, "INVALID_ARGUMENT", "partyId"},
      {Caller::kGuest,        kCheckout, "",               400, "INVALID_ARGUMENT", "partyId"},
      {Caller::kGuest,        kJoin,     "live-free/x",    400, "INVALID_ARGUMENT", "partyId"},
      {Caller::kGuest,        kJoin,     long_id,          400, "INVALID_ARGUMENT", "partyId"},
      {Caller::kHost,         kStart,    "nope",           404, "NOT_FOUND", "This party does not exist."},
      {Caller::kGuest,        kJoin,     "nope",           404, "NOT_FOUND", "This party does not exist."},
      {Caller::kGuest,        kCheckout, "nope",           404, "NOT_FOUND", "This party does not exist."},
      // Start: the host alone; over is over; live already is a success.
      {Caller::kCoHost,       kStart,    "scheduled-free", 403, "PERMISSION_DENIED", "Only the host can start this party."},
      {Caller::kGuest,        kStart,    "scheduled-paid", 403, "PERMISSION_DENIED", "Only the host can start this party."},
      {Caller::kHost,         kStart,    "ended-free",     412, "FAILED_PRECONDITION", "This party is over."},
      {Caller::kHost,         kStart,    "cancelled-paid", 412, "FAILED_PRECONDITION", "This party is over."},
      {Caller::kHost,         kStart,    "live-free",      200, "", ""},
      // Join: live parties only; the host side always; a ticket when paid; a free seat.
      {Caller::kGuest,        kJoin,     "scheduled-free", 412, "FAILED_PRECONDITION", "This party is not live."},
      {Caller::kTicketHolder, kJoin,     "ended-paid",     412, "FAILED_PRECONDITION", "This party is not live."},
      {Caller::kTicketHolder, kJoin,     "cancelled-paid", 412, "FAILED_PRECONDITION", "This party is not live."},
      {Caller::kHost,         kJoin,     "live-paid",      200, "", ""},
      {Caller::kCoHost,       kJoin,     "live-full",      200, "", ""},
      {Caller::kGuest,        kJoin,     "live-paid",      412, "FAILED_PRECONDITION", "You need a ticket for this party."},
      {Caller::kGuest,        kJoin,     "live-full",      412, "FAILED_PRECONDITION", "This party is full."},
      {Caller::kTicketHolder, kJoin,     "live-paid",      200, "", ""},
      {Caller::kTicketHolder, kJoin,     "live-paid",      200, "", ""},
      {Caller::kGuest,        kJoin,     "live-free",      200, "", ""},
      // Checkout: paid, upcoming, not the host side, no ticket yet.
      {Caller::kGuest,        kCheckout, "live-free",      412, "FAILED_PRECONDITION", "This party is free."},
      {Caller::kHost,         kCheckout, "scheduled-paid", 412, "FAILED_PRECONDITION", "You are the host of this party."},
      {Caller::kCoHost,       kCheckout, "live-paid",      412, "FAILED_PRECONDITION", "You are the host of this party."},
      {Caller::kTicketHolder, kCheckout, "scheduled-paid", 412, "FAILED_PRECONDITION", "You already have a ticket for this party."},
      {Caller::kGuest,        kCheckout, "ended-paid",     412, "FAILED_PRECONDITION", "This party is over."},
      {Caller::kGuest,        kCheckout, "cancelled-paid", 412, "FAILED_PRECONDITION", "This party is over."},
      {Caller::kGuest,        kCheckout, "scheduled-paid", 200, "", ""},
      {Caller::kGuest,        kCheckout, "live-paid",      200, "", ""},
  });
  // clang-format on

  // A start of a live party wrote nothing; the host side was admitted without records.
  EXPECT_EQ(Fields("listeningParties/live-free")["voice"]["token"], "");
  EXPECT_EQ(Ids("listeningParties/live-full/participants"), std::vector<std::string>{});
  EXPECT_EQ(Fields("listeningParties/live-full")["participantCount"], 100);

  // The guests admitted have one record each, counted once, and their participation.
  EXPECT_EQ(Ids("listeningParties/live-paid/participants"), std::vector<std::string>{holder_.uid});
  EXPECT_EQ(Fields("listeningParties/live-paid")["participantCount"], 1);
  EXPECT_EQ(Fields("listeningParties/live-free")["participantCount"], 1);
  const json admitted = Fields("listeningParties/live-paid/participants/" + holder_.uid);
  EXPECT_EQ(admitted["role"], "fan");
  EXPECT_EQ(admitted["canSpeak"], false);
  EXPECT_EQ(admitted["handRaised"], false);
  EXPECT_EQ(admitted["displayName"], "holder");
  EXPECT_TRUE(admitted["joinedAt"].contains("$timestamp")) << admitted;
  EXPECT_TRUE(
      Fields("users/" + guest_.uid + "/participatedInParties/live-free")["joinedAt"].contains(
          "$timestamp"));
  EXPECT_TRUE(Fields("users/" + host_.uid + "/participatedInParties/live-paid").is_null());

  // The checkouts opened are the service's own pages.
  const HttpResponse checkout = Call(kCheckout, {{"partyId", "live-paid"}}, &guest_);
  EXPECT_NE(checkout.Json()["result"]["url"].get<std::string>().find("/pay/checkout/cs_"),
            std::string::npos)
      << checkout.body;
}

// A guest let speak reloads the live view, which joins again: the record stays as it was.
TEST_F(PartyCallablesTest, AnAdmittedGuestKeepsTheStageOnJoiningAgain) {
  ASSERT_EQ(Call(kJoin, {{"partyId", "live-paid"}}, &holder_).status, 200);
  const std::string record = "listeningParties/live-paid/participants/" + holder_.uid;
  const json joined_at = Fields(record)["joinedAt"];
  CommitOk({{{"update", record}, {"fields", {{"canSpeak", true}, {"handRaised", false}}}}});
  ASSERT_EQ(Call(kJoin, {{"partyId", "live-paid"}}, &holder_).status, 200);
  EXPECT_EQ(Fields(record)["canSpeak"], true);
  EXPECT_EQ(Fields(record)["joinedAt"], joined_at);
  EXPECT_EQ(Fields("listeningParties/live-paid")["participantCount"], 1);
}

// Starting turns the party live with a fresh token and the relay's record of it, once.
TEST_F(PartyCallablesTest, StartMintsOneVoiceTokenBoundToThePartyForTwelveHours) {
  ASSERT_EQ(Call(kStart, {{"partyId", "scheduled-paid"}}, &host_).status, 200);
  const json party = Fields("listeningParties/scheduled-paid");
  EXPECT_EQ(party["status"], "live");
  const std::string token = party["voice"]["token"];
  EXPECT_TRUE(std::regex_match(token, std::regex("[A-Za-z0-9]{32}"))) << token;
  EXPECT_EQ(party["voice"]["provider"], "agora");

  ASSERT_EQ(Call(kStart, {{"partyId", "scheduled-paid"}}, &host_).status, 200);
  EXPECT_EQ(Fields("listeningParties/scheduled-paid")["voice"]["token"], token);

  const json voice = ServiceRecord("__partyVoice/scheduled-paid");
  ASSERT_TRUE(voice["exists"]) << voice;
  EXPECT_EQ(voice["fields"]["token"], token);
  EXPECT_EQ(voice["fields"]["partyId"], "scheduled-paid");
  const int64_t issued = voice["fields"]["issuedAt"]["$timestamp"];
  const int64_t expires = voice["fields"]["expiresAt"]["$timestamp"];
  EXPECT_EQ(expires - issued, int64_t{12} * 3600 * 1000000);
  // Clients never reach the relay's record, whatever the rules.
  EXPECT_NE(client_->Get("/v1/documents/__partyVoice/scheduled-paid").status, 200);
}

// Each reminder holder gets one mail when the party goes live, and none on a second start.
TEST_F(PartyCallablesTest, RemindersAreMailedOnceWhenThePartyGoesLive) {
  CommitOk({{{"set", "listeningParties/scheduled-free/reminders/" + guest_.uid},
             {"fields", {{"createdAt", {{"$timestamp", 1}}}}}},
            {{"set", "listeningParties/scheduled-free/reminders/" + holder_.uid},
             {"fields", {{"createdAt", {{"$timestamp", 2}}}}}}});
  ASSERT_EQ(Call(kStart, {{"partyId", "scheduled-free"}}, &host_).status, 200);
  ASSERT_EQ(Call(kStart, {{"partyId", "scheduled-free"}}, &host_).status, 200);
  ASSERT_EQ(Call(kStart, {{"partyId", "scheduled-paid"}}, &host_).status, 200);
  // Later writes of the live party send nothing either.
  CommitOk({{{"update", "listeningParties/scheduled-free"}, {"fields", {{"voiceEnabled", true}}}}});
  WaitForTriggers();
  std::vector<std::string> to;
  for (const std::string& mail : Mails()) {
    EXPECT_NE(mail.find("Subject: \"Night Drive\" is live now"), std::string::npos) << mail;
    to.push_back(mail.substr(4, mail.find('\n') - 4));
  }
  std::sort(to.begin(), to.end());
  EXPECT_EQ(to, (std::vector<std::string>{"guest@parties.test", "holder@parties.test"}));
}

// Fifty guests join at once with ten seats: exactly ten get in, and the counter equals the
// records.
TEST_F(PartiesTest, FiftyJoinsAtOnceFillTenSeatsExactly) {
  const Person host = SignUp("host");
  CommitOk({{{"set", "listeningParties/small"},
             {"fields", PartyFields(host, {{"status", "live"}, {"peopleMax", 10}})}}});
  constexpr int kGuests = 50;
  std::vector<Person> guests;
  guests.reserve(kGuests);
  for (int i = 0; i < kGuests; ++i) guests.push_back(SignUp("guest" + std::to_string(i)));

  std::atomic<int> admitted = 0;
  std::atomic<int> full = 0;
  std::vector<std::thread> joins;
  joins.reserve(guests.size());
  const uint16_t port = server_->port();
  for (const Person& guest : guests) {
    joins.emplace_back([&, guest] {
      HttpClient own(port);
      const HttpResponse answer =
          own.Post("/functions/europe-west3/joinListeningPartyV2",
                   json{{"data", {{"partyId", "small"}}}}.dump(), As(guest));
      if (answer.status == 200) {
        ++admitted;
      } else if (answer.body.find("This party is full.") != std::string::npos) {
        ++full;
      }
    });
  }
  for (std::thread& join : joins) join.join();
  EXPECT_EQ(admitted, 10);
  EXPECT_EQ(full, 40);
  EXPECT_EQ(Fields("listeningParties/small")["participantCount"], 10);
  EXPECT_EQ(Ids("listeningParties/small/participants").size(), 10U);
}

// The service clock: milliseconds, never cached, for anyone.
TEST_F(PartiesTest, ServiceClockAnswersTheTimeUncached) {
  const auto now_ms = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  };
  const int64_t before = now_ms();
  const HttpResponse answer = client_->Get("/v1/time", {{"Origin", "http://localhost:5173"}});
  const int64_t after = now_ms();
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.Header("cache-control"), "no-store");
  EXPECT_EQ(answer.Header("access-control-allow-origin"), "http://localhost:5173");
  const json body = answer.Json();
  ASSERT_TRUE(body["now"].is_number_integer()) << answer.body;
  EXPECT_GE(body["now"].get<int64_t>(), before);
  EXPECT_LE(body["now"].get<int64_t>(), after);
  EXPECT_EQ(client_->Post("/v1/time", "{}").status, 405);
}

}  // namespace
}  // namespace lyravine::testing
