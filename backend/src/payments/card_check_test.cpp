/*
 * Table test of CheckCard on a fixed day, each case naming part of the message it must produce,
 * and a test of the last month a saved card may be charged.
 */
#include "payments/card_check.h"

#include <gtest/gtest.h>

namespace lyravine::payments {
namespace {

// With this day, "12/26" is the current month and still valid while "11/26" has just expired.
constexpr CivilDate kToday{2026, 12, 15};

TEST(CardCheckTest, AcceptsOnlyCardsThatCanBeCharged) {
  struct Case {
    const char* name;
    CardForm form;
    // The text is matched as a substring of the message, not the whole of it.
    std::string problem;  // part of the text the form shows; "" when the card is accepted
  };
  // The second case checks that blanks around the expiry are trimmed and that a four-digit CVC is
  // accepted.
  const Case cases[] = {
      {"good test card", {"4242 4242 4242 4242", "12/26", "123", "Ann"}, ""},
      {"good without blanks", {"4242424242424242", " 01/30 ", "1234", "Ann"}, ""},
      {"declined test card", {"4000 0000 0000 0002", "12/30", "123", "Ann"}, "declined"},
      {"15 digits", {"4242 4242 4242 424", "12/30", "123", "Ann"}, "card number is invalid"},
      {"fails Luhn", {"4242 4242 4242 4241", "12/30", "123", "Ann"}, "card number is invalid"},
      {"letters", {"4242 4242 4242 424x", "12/30", "123", "Ann"}, "card number is invalid"},
      {"last month", {"4242 4242 4242 4242", "11/26", "123", "Ann"}, "has expired"},
      {"no slash", {"4242 4242 4242 4242", "1230", "123", "Ann"}, "MM/YY"},
      {"month 13", {"4242 4242 4242 4242", "13/30", "123", "Ann"}, "MM/YY"},
      {"missing CVC", {"4242 4242 4242 4242", "12/30", "", "Ann"}, "security code (CVC)"},
      {"short CVC", {"4242 4242 4242 4242", "12/30", "12", "Ann"}, "3 or 4 digits"},
      {"missing name", {"4242 4242 4242 4242", "12/30", "123", "  "}, "name on the card"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result<Card> card = CheckCard(c.form, kToday);
    if (c.problem.empty()) {
      ASSERT_TRUE(card.ok()) << card.status().ToString();
      // Both accepted cases use the 4242 number, so each must end in "4242".
      EXPECT_EQ(card->last4, "4242");
    } else {
      ASSERT_FALSE(card.ok());
      EXPECT_EQ(card.status().code(), Code::kFailedPrecondition);
      EXPECT_NE(card.status().message().find(c.problem), std::string::npos)
          << card.status().message();
    }
  }
}

TEST(CardCheckTest, ASavedCardIsValidThroughItsExpiryMonth) {
  // Expiry 02/2027: valid on the month's last day and before it, invalid from 1 March.
  const Card card{.last4 = "4242", .exp_month = 2, .exp_year = 2027, .name = "Ann"};
  EXPECT_TRUE(CardValidOn(card, {2027, 2, 28}));
  EXPECT_FALSE(CardValidOn(card, {2027, 3, 1}));
  EXPECT_TRUE(CardValidOn(card, {2026, 12, 31}));
}

}  // namespace
}  // namespace lyravine::payments
