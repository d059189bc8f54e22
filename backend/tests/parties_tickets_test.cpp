// Party tickets through the payment pages against the real server, with the access rules on:
// every outcome a buyer can meet and what each leaves (ticket, counter, ledger, the host's
// notice), and the refunds of a cancelled party.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <thread>

#include "parties_fixture.h"
#include "payments_fixture.h"

namespace lyravine::testing {
namespace {

using json = nlohmann::json;

constexpr char kApp[] = "http://localhost:5173";

class PartyTicketsTest : public PaymentsTest {
 protected:
  // A party of `host` priced `price` euros, created through the rules as the form does.
  void CreateParty(const Person& host, const std::string& id, double price) {
    const json writes = {{{"set", "listeningParties/" + id},
                          {"fields", NewPartyFields(host.uid, {{"title", "Rooftop <Session>"},
                                                               {"price", price},
                                                               {"freeForAll", false}})}}};
    const HttpResponse created =
        client_->Post("/v1/commit", json{{"writes", writes}}.dump(), As(host));
    ASSERT_EQ(created.status, 200) << created.body;
  }

  void SetStatus(const Person& host, const std::string& id, const std::string& status) {
    const json writes = {{{"update", "listeningParties/" + id}, {"fields", {{"status", status}}}}};
    const HttpResponse updated =
        client_->Post("/v1/commit", json{{"writes", writes}}.dump(), As(host));
    ASSERT_EQ(updated.status, 200) << updated.body;
  }

  // The address of a new ticket checkout, asked for from the client in a browser.
  std::string TicketCheckout(const Person& fan, const std::string& party) {
    std::map<std::string, std::string> headers = As(fan);
    headers.emplace("Origin", kApp);
    const HttpResponse answer =
        CallWith("createPartyCheckoutSessionV2", {{"partyId", party}}, headers);
    EXPECT_EQ(answer.status, 200) << answer.body;
    return answer.status == 200 ? answer.Json()["result"]["url"].get<std::string>() : "";
  }

  // A document as `reader` reads it; null when absent.
  json ReadAs(const Person& reader, const std::string& path) {
    const HttpResponse read = client_->Get("/v1/documents/" + path, As(reader));
    EXPECT_EQ(read.status, 200) << read.body;
    return read.status == 200 && read.Json()["exists"] ? read.Json()["fields"] : json(nullptr);
  }

  json Ticket(const Person& fan, const std::string& party) {
    return ReadAs(fan, "users/" + fan.uid + "/purchasedParties/" + party);
  }

  // Waits, at most 10 s, until `fan`'s ticket for `party` is marked refunded.
  bool BecomesRefunded(const Person& fan, const std::string& party) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (Ticket(fan, party).contains("refundedAt")) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // The "Bought a Ticket." notifications `host` received.
  std::size_t TicketNotices(const Person& host) {
    const HttpResponse listed =
        client_->Get("/v1/documents/users/" + host.uid + "/notifications/5/5", As(host));
    EXPECT_EQ(listed.status, 200) << listed.body;
    return listed.Json()["documents"].size();
  }
};

enum class TicketFlow {
  kPay,               // open the page and pay with the good test card
  kDeclined,          // pay with the declined test card
  kCancel,            // the buyer cancels on the page
  kPayTwice,          // the same form posted twice (a double click)
  kReload,            // paid, then the page is loaded again
  kSecondWindow,      // two checkouts open; the first is paid, then the second
  kCancelledMeantime  // the host cancels the party while the page is open
};

struct TicketCase {
  const char* name;
  TicketFlow flow;
  int last_status;       // HTTP status of the last page answer
  const char* page_has;  // text the last page shows ("" for a redirect)
  bool charged;          // one ticket was sold
};

TEST_F(PartyTicketsTest, EachOutcomeChargesOnceOrNotAtAll) {
  const Person host = Register("host@parties.test", "Rio Vale", true);
  // clang-format off
  const TicketCase kCases[] = {
      {"pay",         TicketFlow::kPay,               303, "",                                           true},
      {"declined",    TicketFlow::kDeclined,          422, "declined",                                   false},
      {"cancel",      TicketFlow::kCancel,            200, "Nothing was charged",                        false},
      {"twice",       TicketFlow::kPayTwice,          303, "",                                           true},
      {"reload",      TicketFlow::kReload,            303, "",                                           true},
      {"second",      TicketFlow::kSecondWindow,      409, "You already have a ticket for this party.",  true},
      {"cancelled",   TicketFlow::kCancelledMeantime, 409, "This party is over. Nothing was charged.",   false},
  };
  // clang-format on
  std::size_t sold = 0;
  for (const TicketCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string party = std::string("party-") + c.name;
    CreateParty(host, party, 12.5);
    const Person fan = Register(std::string(c.name) + "@parties.test", c.name, false);
    const std::string url = TicketCheckout(fan, party);
    HttpResponse last;
    switch (c.flow) {
      case TicketFlow::kPay: {
        const HttpResponse page = Open(url);
        EXPECT_NE(page.body.find("Ticket for Rooftop &lt;Session&gt;"), std::string::npos);
        EXPECT_NE(page.body.find("12,50 € one-off"), std::string::npos) << page.body;
        EXPECT_EQ(page.body.find("month"), std::string::npos) << page.body;
        last = PostForm(url, CardFields(FormToken(page.body), "4242 4242 4242 4242"));
        break;
      }
      case TicketFlow::kDeclined:
        last = Pay(url, "4000 0000 0000 0002");
        break;
      case TicketFlow::kCancel:
        last = PostForm(url, {{"token", FormToken(Open(url).body)}, {"action", "cancel"}});
        break;
      case TicketFlow::kPayTwice: {
        const std::string token = FormToken(Open(url).body);
        EXPECT_EQ(PostForm(url, CardFields(token, "4242424242424242")).status, 303);
        last = PostForm(url, CardFields(token, "4242424242424242"));
        break;
      }
      case TicketFlow::kReload:
        EXPECT_EQ(Pay(url).status, 303);
        last = Open(url);
        break;
      case TicketFlow::kSecondWindow: {
        const std::string second = TicketCheckout(fan, party);
        EXPECT_EQ(Pay(url).status, 303);
        last = Pay(second);
        break;
      }
      case TicketFlow::kCancelledMeantime: {
        const HttpResponse page = Open(url);
        SetStatus(host, party, "cancelled");
        last = PostForm(url, CardFields(FormToken(page.body), "4242424242424242"));
        break;
      }
    }
    EXPECT_EQ(last.status, c.last_status) << last.body;
    if (c.last_status == 303) {
      EXPECT_EQ(last.Header("location"), std::string(kApp) + "/#/success?partyId=" + party);
    } else {
      EXPECT_NE(last.body.find(c.page_has), std::string::npos) << last.body;
    }
    const json ticket = Ticket(fan, party);
    const json record = ReadAs(host, "listeningParties/" + party);
    if (c.charged) {
      ++sold;
      ASSERT_TRUE(ticket.is_object());
      EXPECT_EQ(ticket["partyId"], party);
      EXPECT_EQ(ticket["amountCents"], 1250);
      EXPECT_TRUE(ticket["purchasedAt"].contains("$timestamp")) << ticket;
      EXPECT_EQ(record["purchaseCount"], 1);
      // A ticket held: the callable refuses another checkout.
      const HttpResponse again = Call("createPartyCheckoutSessionV2", {{"partyId", party}}, fan);
      EXPECT_NE(again.body.find("You already have a ticket for this party."), std::string::npos);
    } else {
      EXPECT_TRUE(ticket.is_null()) << ticket;
      EXPECT_EQ(record["purchaseCount"], 0);
    }
  }
  EXPECT_EQ(TicketNotices(host), sold);

  std::size_t entries = 0;
  for (const json& entry : Ledger()) {
    EXPECT_EQ(entry["kind"], "ticket") << entry;
    EXPECT_EQ(entry["artistUid"], host.uid);
    EXPECT_EQ(entry["amountCents"], 1250);
    EXPECT_EQ(entry["artistShareTenthCents"], 10625);
    EXPECT_EQ(entry["currency"], "eur");
    ++entries;
  }
  EXPECT_EQ(entries, sold);
}

// Cancelling a party refunds each paid ticket once, however often it is cancelled; the tickets
// stay, marked refunded, and the ledger shows each refund as a negative entry.
TEST_F(PartyTicketsTest, CancellingRefundsEveryTicketOnce) {
  const Person host = Register("host@parties.test", "Rio Vale", true);
  const Person ann = Register("ann@parties.test", "Ann", false);
  const Person ben = Register("ben@parties.test", "Ben", false);
  CreateParty(host, "rooftop", 12.5);
  CreateParty(host, "later", 3);
  ASSERT_EQ(Pay(TicketCheckout(ann, "rooftop")).status, 303);
  ASSERT_EQ(Pay(TicketCheckout(ben, "rooftop")).status, 303);
  ASSERT_EQ(Pay(TicketCheckout(ann, "later")).status, 303);

  SetStatus(host, "rooftop", "cancelled");
  EXPECT_TRUE(BecomesRefunded(ann, "rooftop"));
  EXPECT_TRUE(BecomesRefunded(ben, "rooftop"));
  EXPECT_FALSE(Ticket(ann, "later").contains("refundedAt"));
  // Cancelled a second time; then "later" is cancelled, and triggers run in commit order, so
  // its refund shows that the second run on "rooftop" has finished.
  SetStatus(host, "rooftop", "ended");
  SetStatus(host, "rooftop", "cancelled");
  SetStatus(host, "later", "cancelled");
  EXPECT_TRUE(BecomesRefunded(ann, "later"));
  EXPECT_EQ(ReadAs(host, "listeningParties/rooftop")["purchaseCount"], 2);

  std::map<std::string, std::vector<json>> by_party;
  std::map<std::string, json> tickets;
  for (const json& entry : Ledger()) {
    by_party[entry["partyId"]].push_back(entry);
    if (entry["kind"] == "ticket") tickets[entry["paymentId"]] = entry;
  }
  ASSERT_EQ(by_party["rooftop"].size(), 4U);
  ASSERT_EQ(by_party["later"].size(), 2U);
  std::set<std::string> refunded;
  for (const auto& [party, entries] : by_party) {
    for (const json& entry : entries) {
      if (entry["kind"] != "refund") continue;
      const json& paid = tickets.at(entry["refundOf"]);
      EXPECT_EQ(entry["amountCents"], -paid["amountCents"].get<int64_t>());
      EXPECT_EQ(entry["artistShareTenthCents"], -paid["artistShareTenthCents"].get<int64_t>());
      EXPECT_EQ(entry["fanUid"], paid["fanUid"]);
      EXPECT_EQ(entry["partyId"], party);
      EXPECT_TRUE(refunded.insert(entry["refundOf"]).second) << "refunded twice: " << entry;
    }
  }
  EXPECT_EQ(refunded.size(), 3U);
  // A cancelled party sells no more tickets.
  const Person cy = Register("cy@parties.test", "Cy", false);
  const HttpResponse refused = Call("createPartyCheckoutSessionV2", {{"partyId", "rooftop"}}, cy);
  EXPECT_NE(refused.body.find("This party is over."), std::string::npos) << refused.body;
}

}  // namespace
}  // namespace lyravine::testing
