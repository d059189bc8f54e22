#include "payments/tier.h"

#include <gtest/gtest.h>

#include "payments/iban_check.h"
#include "payments/pay_html.h"
#include "payments/ticket_records.h"

namespace lyravine::payments {
namespace {

TEST(TierTest, BalancesRoundTheSummedSharesDownOnce) {
  // Rounding each share on its own would pay 64 ct per fan payment (or 63), too much or too
  // little; the sum is exact and only the total is rounded.
  EXPECT_EQ(BalanceCents({}), 0);
  EXPECT_EQ(BalanceCents({635}), 63);
  EXPECT_EQ(BalanceCents({635, 635}), 127);
  EXPECT_EQ(BalanceCents({635, 2840}), 347);
  EXPECT_EQ(BalanceCents(std::vector<int64_t>(1000, 635)), 63500);
  EXPECT_EQ(ArtistShareTenthCents(Tier::kFan), 635);
  EXPECT_EQ(ArtistShareTenthCents(Tier::kPremium), 2840);
  EXPECT_EQ(PriceCents(Tier::kFan), 100);
  EXPECT_EQ(PriceCents(Tier::kPremium), 349);
  // Gold pays no artist: the whole 5,00 € is the platform's.
  EXPECT_EQ(PriceCents(Tier::kGold), 500);
  EXPECT_EQ(ArtistShareTenthCents(Tier::kGold), 0);
}

TEST(TierTest, PremiumCoversFanAndGoldStandsApart) {
  struct Case {
    Tier held;
    Tier wanted;
    bool covered;
  };
  for (const Case& c :
       {Case{Tier::kPremium, Tier::kFan, true}, Case{Tier::kPremium, Tier::kPremium, true},
        Case{Tier::kFan, Tier::kFan, true}, Case{Tier::kFan, Tier::kPremium, false},
        Case{Tier::kGold, Tier::kGold, true}, Case{Tier::kPremium, Tier::kGold, false},
        Case{Tier::kGold, Tier::kFan, false}, Case{Tier::kGold, Tier::kPremium, false}}) {
    EXPECT_EQ(Covers(c.held, c.wanted), c.covered)
        << TierName(c.held) << " held, " << TierName(c.wanted) << " wanted";
  }
}

TEST(TierTest, StoredNamesReadBackAsTheirTier) {
  for (const Tier tier : {Tier::kFan, Tier::kPremium, Tier::kGold}) {
    EXPECT_EQ(ParseTier(TierName(tier)), tier);
  }
  EXPECT_EQ(ParseTier("Gold"), std::nullopt);
  EXPECT_EQ(ParseTier(""), std::nullopt);
}

TEST(TierTest, FormatsEuroAmounts) {
  EXPECT_EQ(FormatEuros(100), "1,00 €");
  EXPECT_EQ(FormatEuros(349), "3,49 €");
  EXPECT_EQ(FormatEuros(5), "0,05 €");
  EXPECT_EQ(FormatEuros(12345), "123,45 €");
  // Refunds are negative; the sign stands before the whole amount, not in the cents.
  EXPECT_EQ(FormatEuros(-1250), "-12,50 €");
  EXPECT_EQ(FormatEuros(-5), "-0,05 €");
  EXPECT_EQ(FormatShare(-10625), "-10,625 €");
  EXPECT_EQ(FormatShare(635), "0,635 €");
}

// A ticket's artist share is 85 %, kept in tenths of a cent and rounded down to a whole tenth,
// so the platform's 15 % is never short.
TEST(TierTest, TicketSharesAreEightyFivePercentInTenthsOfACent) {
  const struct {
    int64_t cents;
    int64_t share;
  } kCases[] = {{1250, 10625}, {499, 4241}, {100, 850}, {1, 8}, {0, 0}};
  for (const auto& c : kCases) EXPECT_EQ(TicketShareTenthCents(c.cents), c.share) << c.cents;
}

TEST(IbanCheckTest, AcceptsOnlyIbansWithTheirCheckSum) {
  EXPECT_EQ(NormalizedIban(kTestIban), "DE89370400440532013000");
  EXPECT_EQ(NormalizedIban("gb82 west 1234 5698 7654 32"), "GB82WEST12345698765432");
  EXPECT_EQ(NormalizedIban("DE88 3704 0044 0532 0130 00"), "");
  EXPECT_EQ(NormalizedIban("DE89-3704-0044-0532-0130-00"), "");
  EXPECT_EQ(NormalizedIban("DE89"), "");
}

}  // namespace
}  // namespace lyravine::payments
