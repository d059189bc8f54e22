/*
 * Builds the HTML answers for the checkout, onboarding and dashboard pages from the page structs
 * the provider returns. Checkout and onboarding switch on the page state. Each finished or failed
 * state becomes a short message page with a close button, except that a paid checkout redirects to
 * the app. The open state becomes a form that posts back to its own address with a hidden form
 * token. Client or user text goes through Escape, while fixed labels and formatted prices are
 * inserted as they are. A form that comes back with a message answers 422 and keeps the typed
 * values, but never the CVC.
 */
#include "payments/pay_page_views.h"

#include <cctype>

#include "payments/calendar.h"
#include "payments/card_check.h"
#include "payments/iban_check.h"
#include "payments/pay_html.h"

namespace lyravine::payments {
namespace {

// Status codes for the message and form pages; 422 marks a form shown again after a refused post.
constexpr unsigned kNotFound = 404;
constexpr unsigned kConflict = 409;
constexpr unsigned kUnprocessable = 422;

// Only kPremium has its own label and every other tier reads "Fan", which is why OfferLines
// handles Gold before calling this.
std::string TierLabel(Tier tier) { return tier == Tier::kPremium ? "Premium Fan" : "Fan"; }

// What a ledger entry was for, as the dashboard names it.
std::string PaymentLabel(const DashboardPage::Payment& payment) {
  // Kinds other than ticket and refund are labelled by tier, with " (renewal)" added only for kind
  // "renewal"; a premium renewal reads "Premium Fan (renewal)".
  if (payment.kind == "ticket") return "Party ticket";
  if (payment.kind == "refund") return "Ticket refund";
  return TierLabel(payment.tier) + (payment.kind == "renewal" ? " (renewal)" : "");
}

// The id and the name are both `name`, and the input is always required. Only `value` is escaped,
// so name, label, autocomplete and placeholder must be fixed, markup-safe text from this file.
std::string Input(std::string_view name, std::string_view label, std::string_view value,
                  std::string_view autocomplete, std::string_view placeholder) {
  return "<label for=\"" + std::string(name) + "\">" + std::string(label) + "</label><input id=\"" +
         std::string(name) + "\" name=\"" + std::string(name) + "\" value=\"" + Escape(value) +
         "\" autocomplete=\"" + std::string(autocomplete) + "\" placeholder=\"" +
         std::string(placeholder) + "\" required>";
}

std::string ErrorLine(const std::string& message) {
  // An empty message gives no markup, so a page without a refusal shows no alert line.
  return message.empty() ? "" : "<p class=\"error\" role=\"alert\">" + Escape(message) + "</p>";
}

// Every message page escapes both title and text and carries the close button.
http::ApiResponse Message(unsigned status, const std::string& title, const std::string& text) {
  return RenderPage({.status = status,
                     .title = title,
                     .body = "<h1>" + Escape(title) + "</h1><p>" + Escape(text) + "</p>",
                     .close_button = true});
}

// A party id as one query value of the success address (ids are chosen by clients).
std::string QueryEscape(std::string_view text) {
  // Unreserved characters (letters, digits, - _ . ~) stay as they are. Every other byte is
  // percent-encoded with two upper-case hex digits, so a space becomes %20 and each byte of a
  // multibyte UTF-8 character is encoded on its own.
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      // c >> 4 picks the high nibble and c & 15 the low one; '&' (0x26) becomes %26.
      out += {'%', kHex[c >> 4], kHex[c & 15]};
    }
  }
  return out;
}

// Where a paid checkout sends the browser: the app's success view, which tells a party preview
// which ticket was bought.
std::string SuccessAddress(const CheckoutPage& page) {
  // The query follows the fragment mark, so it stays in the browser and is not sent with the
  // request; subscriptions get no query at all.
  std::string address = page.return_origin + "/#/success";
  if (page.ticket) address += "?partyId=" + QueryEscape(page.ticket->party_id);
  return address;
}

std::string PriceOf(const CheckoutPage& page) {
  // A ticket takes its price from the page; a subscription takes PriceCents of its tier.
  return FormatEuros(page.ticket ? page.ticket->amount_cents : PriceCents(page.tier));
}

// The heading and the lines that say what is bought and what it costs.
std::string OfferLines(const CheckoutPage& page, const std::string& price) {
  // The branches are checked in order: ticket, then Gold, then fan and premium. `price` is already
  // formatted and goes in unescaped, while the party title and artist name are escaped.
  if (page.ticket) {
    return "<h1>Ticket for " + Escape(page.ticket->party_title) +
           "</h1><p><strong>Listening party ticket</strong> · " + price +
           " one-off</p><p class=\"hint\">Hosted by " + Escape(page.artist_name) +
           ". Paid once, never renewed.</p>";
  }
  if (page.tier == Tier::kGold) {
    return "<h1>Gold membership</h1><p><strong>Gold membership</strong> · " + price +
           " / month</p><p class=\"hint\">Send beat requests to producers.</p>";
  }
  return "<h1>Become a " + TierLabel(page.tier) + " of " + Escape(page.artist_name) +
         "</h1><p><strong>" + TierLabel(page.tier) + "</strong> · " + price + " a month</p>";
}

}  // namespace

http::ApiResponse CheckoutResponse(const CheckoutPage& page, const std::string& session_id) {
  using State = CheckoutPage::State;
  // Every state but kOpen returns here; kPaid redirects through ReturnTo and the rest show a
  // message page.
  switch (page.state) {
    case State::kPaid:
      return ReturnTo(SuccessAddress(page));
    case State::kCancelled:
      return Message(200, "Checkout cancelled", "Nothing was charged. You can close this window.");
    case State::kRefused:
      // kRefused shows the provider's own message, which Message escapes.
      return Message(kConflict, "Nothing to pay", page.message);
    case State::kStale:
      return Message(kConflict, "This form is out of date",
                     "The checkout was opened again in another window. Nothing was charged. "
                     "Reload this page to pay here.");
    case State::kGone:
      return Message(kNotFound, "Checkout not found",
                     "This checkout link is unknown or has expired. Nothing was charged. Start "
                     "the checkout again in Lyravine.");
    case State::kOpen:
      break;
  }
  const std::string price = PriceOf(page);
  // Tickets are one-off, so only subscriptions get the monthly renewal hint.
  const std::string renewal =
      page.ticket ? ""
                  : "<p class=\"hint\">Renews every month on the same day; cancel any time in "
                    "Lyravine.</p>";
  // The form posts to its own session address with the hidden token. The CVC is always rendered
  // empty, while number, expiry and name come back as typed. Cancel uses formnovalidate so the
  // required card fields need not be filled in order to cancel.
  std::string body =
      OfferLines(page, price) + renewal + "<p class=\"hint\">Test cards: <code>" +
      std::string(kGoodTestCard) + "</code> pays, <code>" + std::string(kDeclinedTestCard) +
      "</code> is declined. Any future expiry date and any 3-digit CVC.</p>" +
      ErrorLine(page.message) + "<form method=\"post\" action=\"/pay/checkout/" +
      Escape(session_id) + "\"><input type=\"hidden\" name=\"token\" value=\"" +
      Escape(page.form_token) + "\">" +
      Input("number", "Card number", page.typed.number, "cc-number", "4242 4242 4242 4242") +
      Input("expiry", "Expiry (MM/YY)", page.typed.expiry, "cc-exp", "MM/YY") +
      Input("cvc", "CVC", "", "cc-csc", "123") +
      Input("name", "Name on card", page.typed.name, "cc-name", "") +
      "<button type=\"submit\" name=\"action\" value=\"pay\">Pay " + price +
      "</button><button type=\"submit\" name=\"action\" value=\"cancel\" "
      "class=\"secondary\" formnovalidate>Cancel</button></form>";
  // A non-empty message means the last post was refused, so the form comes back with 422.
  return RenderPage({.status = page.message.empty() ? 200U : kUnprocessable,
                     .title = "Checkout",
                     .body = std::move(body)});
}

http::ApiResponse OnboardingResponse(const OnboardingPage& page, const std::string& session_id) {
  using State = OnboardingPage::State;
  switch (page.state) {
    case State::kDone:
      return Message(200, "Your payout account is ready",
                     "Done. Payments to you now reach this account. You can close this window.");
    case State::kStale:
      return Message(kConflict, "This form is out of date",
                     "The setup was opened again in another window. Nothing was saved. Reload "
                     "this page to continue here.");
    case State::kGone:
      return Message(kNotFound, "Setup link not found",
                     "This setup link is unknown or has expired. Start again in Lyravine.");
    case State::kOpen:
      break;
  }
  // The account id is escaped. The IBAN input turns autocomplete off and shows the test IBAN as
  // its placeholder.
  std::string body =
      "<h1>Set up your payout account</h1><p class=\"hint\">Account " + Escape(page.account_id) +
      ". Your name, address and bank account are all it takes.</p><p class=\"hint\">Test IBAN: "
      "<code>" +
      std::string(kTestIban) + "</code></p>" + ErrorLine(page.message) +
      "<form method=\"post\" action=\"/pay/onboarding/" + Escape(session_id) +
      "\"><input type=\"hidden\" name=\"token\" value=\"" + Escape(page.form_token) + "\">" +
      Input("name", "Full name", page.typed.name, "name", "") +
      Input("address", "Address", page.typed.address, "street-address",
            "Street 1, 10115 Berlin, Germany") +
      Input("iban", "Bank account (IBAN)", page.typed.iban, "off", kTestIban) +
      "<button type=\"submit\">Save</button></form>";
  return RenderPage({.status = page.message.empty() ? 200U : kUnprocessable,
                     .title = "Payout account",
                     .body = std::move(body)});
}

http::ApiResponse DashboardResponse(const DashboardPage& page) {
  // found is false for an unknown or expired dashboard token, and the page answers 404.
  if (!page.found) {
    return Message(kNotFound, "Dashboard link expired",
                   "This dashboard link is unknown or has expired. Open the dashboard again "
                   "from Lyravine.");
  }
  std::string body = "<h1>Payout dashboard</h1><p>" + Escape(page.account_name) +
                     " · <span class=\"hint\">" + Escape(page.account_id) +
                     "</span></p><h2>Balance</h2><p id=\"balance\">" +
                     FormatEuros(page.balance_cents) + "</p><h2>Supporters</h2>";
  // Empty supporter and payment lists show a hint instead of an empty table.
  if (page.supporters.empty()) {
    body += "<p class=\"hint\">No supporters yet.</p>";
  } else {
    body += "<table><tr><th>Name</th><th>Tier</th></tr>";
    for (const auto& supporter : page.supporters) {
      body += "<tr><td>" + Escape(supporter.name) + "</td><td>" + TierLabel(supporter.tier) +
              "</td></tr>";
    }
    body += "</table>";
  }
  body += "<h2>Payments</h2>";
  if (page.payments.empty()) {
    body += "<p class=\"hint\">No payments yet.</p>";
  } else {
    body += "<table><tr><th>Date</th><th>For</th><th>Paid</th><th>Your share</th></tr>";
    for (const auto& payment : page.payments) {
      // Paid amounts are whole cents, but the share is in tenths of a cent, so it goes through
      // FormatShare instead of FormatEuros.
      body += "<tr><td>" + FormatTime(payment.at) + "</td><td>" + PaymentLabel(payment) +
              "</td><td>" + FormatEuros(payment.amount_cents) + "</td><td>" +
              FormatShare(payment.share_tenth_cents) + "</td></tr>";
    }
    body += "</table>";
  }
  // The dashboard always answers with the default status 200.
  return RenderPage({.title = "Payout dashboard", .body = std::move(body)});
}

http::ApiResponse ServiceFailureResponse(const Status& status) {
  // HttpStatusOf maps the status code to the HTTP status. The status message is shown in
  // parentheses and escaped by Message.
  return Message(static_cast<unsigned>(HttpStatusOf(status.code())), "Something went wrong",
                 "Nothing was charged. Please try again in a moment. (" + status.message() + ")");
}

}  // namespace lyravine::payments
