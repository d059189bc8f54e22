/*
 * Checks the checkout form in a fixed order (number, expiry, CVC, name, then the declined test
 * number) and answers the first problem as failed-precondition with the text the form shows. A
 * card that passes becomes a Card with its last four digits, expiry month and four-digit year, and
 * name.
 */
#include "payments/card_check.h"

#include <algorithm>
#include <cctype>

namespace lyravine::payments {
namespace {

constexpr std::size_t kCardDigits = 16;
constexpr int kCentury = 2000;
constexpr int kMonthsPerYear = 12;

// Blanks and hyphens are dropped silently; any other non-digit clears the flag but is also
// dropped, so callers must check the flag as well as the digits.
std::string DigitsOnly(std::string_view text, bool& only_digits_and_blanks) {
  std::string digits;
  only_digits_and_blanks = true;
  for (const char c : text) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digits.push_back(c);
    } else if (c != ' ' && c != '-') {
      only_digits_and_blanks = false;
    }
  }
  return digits;
}

// From the right, every second digit is doubled, minus 9 when over 9: 4242 4242 4242 4242 has
// eight 2s kept and eight 4s doubled to 8, a sum of 16 + 64 = 80, which divides by 10.
bool PassesLuhn(std::string_view digits) {
  int sum = 0;
  bool twice = false;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    int digit = *it - '0';
    if (twice) {
      digit *= 2;
      if (digit > 9) digit -= 9;
    }
    sum += digit;
    twice = !twice;
  }
  return sum % 10 == 0;
}

bool TwoDigits(std::string_view text) {
  return text.size() == 2 && std::isdigit(static_cast<unsigned char>(text[0])) &&
         std::isdigit(static_cast<unsigned char>(text[1]));
}

// Only spaces and tabs are trimmed; text of nothing but those becomes "".
std::string Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

Status Problem(std::string text) { return FailedPrecondition(std::move(text)); }

}  // namespace

Result<Card> CheckCard(const CardForm& form, CivilDate today) {
  bool clean = false;
  const std::string digits = DigitsOnly(form.number, clean);
  if (!clean || digits.size() != kCardDigits || !PassesLuhn(digits)) {
    return Problem("Your card number is invalid. It has 16 digits, like " +
                   std::string(kGoodTestCard) + ".");
  }
  const std::string expiry = Trimmed(form.expiry);
  // The first slash splits the expiry; "12/30/1" leaves "30/1", which fails TwoDigits.
  const std::size_t slash = expiry.find('/');
  if (slash == std::string::npos || !TwoDigits(std::string_view(expiry).substr(0, slash)) ||
      !TwoDigits(std::string_view(expiry).substr(slash + 1))) {
    return Problem("Enter the expiry date as MM/YY, for example 12/30.");
  }
  Card card;
  // stoi cannot fail here because TwoDigits already required two digits; "30" gives the year 2030.
  card.exp_month = std::stoi(expiry.substr(0, slash));
  card.exp_year = kCentury + std::stoi(expiry.substr(slash + 1));
  if (card.exp_month < 1 || card.exp_month > kMonthsPerYear) {
    return Problem("Enter the expiry date as MM/YY, for example 12/30.");
  }
  // The expiry is checked before the CVC and the name, so an expired card reports that first.
  if (!CardValidOn(card, today)) return Problem("Your card has expired.");
  const std::string cvc = Trimmed(form.cvc);
  if (cvc.empty()) return Problem("Enter the security code (CVC) from the back of your card.");
  if ((cvc.size() != 3 && cvc.size() != 4) || !std::all_of(cvc.begin(), cvc.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
      })) {
    return Problem("The security code (CVC) has 3 or 4 digits.");
  }
  card.name = Trimmed(form.name);
  if (card.name.empty()) return Problem("Enter the name on the card.");
  bool ignored = false;
  // The test number is reduced to digits the same way before comparing, so its blanks do not
  // matter.
  if (digits == DigitsOnly(kDeclinedTestCard, ignored)) {
    return Problem("Your card was declined. Nothing was charged.");
  }
  card.last4 = digits.substr(kCardDigits - 4);
  return card;
}

// Compares month counts: a card expiring 02/2027 is 2027 × 12 + 2 = 24326, still valid on any day
// of February 2027 (24326) but not on 1 March (24327).
bool CardValidOn(const Card& card, CivilDate day) {
  return card.exp_year * kMonthsPerYear + card.exp_month >= day.year * kMonthsPerYear + day.month;
}

}  // namespace lyravine::payments
