/*
 * Maps each tier to its stored name, price and artist share through switches over the three
 * enumerators, decides which held tier satisfies a wanted one, and formats cents and summed shares
 * for pages and balances. ParseTier goes through TierName, so a name parses back exactly as
 * TierName writes it.
 */
#include "payments/tier.h"

#include <numeric>

namespace lyravine::payments {
namespace {

constexpr int64_t kFanPriceCents = 100;
constexpr int64_t kPremiumPriceCents = 349;
constexpr int64_t kGoldPriceCents = 500;
constexpr int64_t kFanShareTenthCents = 635;
constexpr int64_t kPremiumShareTenthCents = 2840;
constexpr int64_t kCentsPerEuro = 100;
constexpr int64_t kTenthsPerCent = 10;

}  // namespace

std::string_view TierName(Tier tier) {
  switch (tier) {
    case Tier::kFan:
      return "fan";
    case Tier::kPremium:
      return "premium";
    case Tier::kGold:
      return "gold";
  }
  // Reached only when `tier` holds a value outside the three enumerators; such a value reads as
  // fan.
  return "fan";
}

std::optional<Tier> ParseTier(std::string_view name) {
  for (const Tier tier : {Tier::kFan, Tier::kPremium, Tier::kGold}) {
    if (name == TierName(tier)) return tier;
  }
  return std::nullopt;
}

int64_t PriceCents(Tier tier) {
  switch (tier) {
    case Tier::kFan:
      return kFanPriceCents;
    case Tier::kPremium:
      return kPremiumPriceCents;
    case Tier::kGold:
      return kGoldPriceCents;
  }
  return kFanPriceCents;
}

int64_t ArtistShareTenthCents(Tier tier) {
  switch (tier) {
    case Tier::kFan:
      return kFanShareTenthCents;
    case Tier::kPremium:
      return kPremiumShareTenthCents;
    case Tier::kGold:
      return 0;
  }
  return 0;
}

bool Covers(Tier held, Tier wanted) {
  // Gold only matches itself; otherwise held fan covers only wanted fan, so Covers(kFan, kPremium)
  // fails both tests and is false.
  if (held == Tier::kGold || wanted == Tier::kGold) return held == wanted;
  return held == Tier::kPremium || wanted == Tier::kFan;
}

std::string FormatEuros(int64_t cents) {
  // Refunds are negative; the sign goes in front of the whole amount ("-12,50 €").
  const std::string sign = cents < 0 ? "-" : "";
  // The magnitude is negated in unsigned arithmetic, so even the most negative int64_t converts
  // without overflow.
  const uint64_t magnitude =
      cents < 0 ? uint64_t{0} - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
  const uint64_t cents_part = magnitude % kCentsPerEuro;
  // Cents below ten get a leading zero: 5 cents gives "0,05 €".
  return sign + std::to_string(magnitude / kCentsPerEuro) + "," + (cents_part < 10 ? "0" : "") +
         std::to_string(cents_part) + " €";
}

int64_t BalanceCents(const std::vector<int64_t>& share_tenth_cents) {
  const int64_t tenths =
      std::accumulate(share_tenth_cents.begin(), share_tenth_cents.end(), int64_t{0});
  // The division runs once, on the total: 635 + 2840 = 3475 tenths gives 347 cents.
  return tenths / kTenthsPerCent;
}

}  // namespace lyravine::payments
