#include "payments/tier.h"

#include <gtest/gtest.h>

#include "payments/iban_check.h"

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
}

TEST(TierTest, PremiumCoversFanButNotTheOtherWayRound) {
  EXPECT_TRUE(Covers(Tier::kPremium, Tier::kFan));
  EXPECT_TRUE(Covers(Tier::kPremium, Tier::kPremium));
  EXPECT_TRUE(Covers(Tier::kFan, Tier::kFan));
  EXPECT_FALSE(Covers(Tier::kFan, Tier::kPremium));
}

TEST(TierTest, FormatsEuroAmounts) {
  EXPECT_EQ(FormatEuros(100), "1,00 €");
  EXPECT_EQ(FormatEuros(349), "3,49 €");
  EXPECT_EQ(FormatEuros(5), "0,05 €");
  EXPECT_EQ(FormatEuros(12345), "123,45 €");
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
