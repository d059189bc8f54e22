#include "payments/tier.h"

#include <numeric>

namespace lyravine::payments {
namespace {

constexpr int64_t kFanPriceCents = 100;
constexpr int64_t kPremiumPriceCents = 349;
constexpr int64_t kFanShareTenthCents = 635;
constexpr int64_t kPremiumShareTenthCents = 2840;
constexpr int64_t kCentsPerEuro = 100;
constexpr int64_t kTenthsPerCent = 10;

}  // namespace

std::string_view TierName(Tier tier) { return tier == Tier::kPremium ? "premium" : "fan"; }

std::optional<Tier> ParseTier(std::string_view name) {
  if (name == "fan") return Tier::kFan;
  if (name == "premium") return Tier::kPremium;
  return std::nullopt;
}

int64_t PriceCents(Tier tier) {
  return tier == Tier::kPremium ? kPremiumPriceCents : kFanPriceCents;
}

int64_t ArtistShareTenthCents(Tier tier) {
  return tier == Tier::kPremium ? kPremiumShareTenthCents : kFanShareTenthCents;
}

bool Covers(Tier held, Tier wanted) { return held == Tier::kPremium || wanted == Tier::kFan; }

std::string FormatEuros(int64_t cents) {
  const int64_t cents_part = cents % kCentsPerEuro;
  return std::to_string(cents / kCentsPerEuro) + "," + (cents_part < 10 ? "0" : "") +
         std::to_string(cents_part) + " €";
}

int64_t BalanceCents(const std::vector<int64_t>& share_tenth_cents) {
  const int64_t tenths =
      std::accumulate(share_tenth_cents.begin(), share_tenth_cents.end(), int64_t{0});
  return tenths / kTenthsPerCent;
}

}  // namespace lyravine::payments
