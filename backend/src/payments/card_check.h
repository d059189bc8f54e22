// The test-card form of the checkout page: what a card must look like before the local payment
// stand-in charges it, and the two test numbers it knows. The full number is never stored; a
// saved card keeps its last four digits and expiry, which renewals check.
#pragma once

#include <string>

#include "core/status.h"
#include "payments/calendar.h"

namespace lyravine::payments {

// Shown on the form: the number that pays and the one that is always declined.
inline constexpr char kGoodTestCard[] = "4242 4242 4242 4242";
inline constexpr char kDeclinedTestCard[] = "4000 0000 0000 0002";

// What the payer typed.
struct CardForm {
  std::string number;
  std::string expiry;  // MM/YY
  std::string cvc;
  std::string name;
};

// A card that may be charged.
struct Card {
  std::string last4;
  int exp_month = 0;
  int exp_year = 0;  // four digits
  std::string name;
};

// The card, or failed-precondition with the text the form shows: a number that is not 16
// digits or fails the Luhn check, an expiry that is not MM/YY or lies before `today`'s month, a
// missing or malformed CVC, a missing name, or the declined test number.
Result<Card> CheckCard(const CardForm& form, CivilDate today);

// Whether a saved card can still be charged on `day` (it is valid through its expiry month).
bool CardValidOn(const Card& card, CivilDate day);

}  // namespace lyravine::payments
