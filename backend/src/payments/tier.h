// What a monthly subscription buys and what it costs, in integer cents: a fan of an artist pays
// 1,00 € a month, a premium fan 3,49 €, and the platform's Gold membership (beat requests) costs
// 5,00 €. The artist's share of each support payment is kept in tenths of a cent (63,5 ct of a
// fan payment, 2,84 € of a premium one) so that shares add up exactly; a balance is their sum
// rounded down to whole cents, so nothing is paid out twice or lost. Gold has no artist: all of
// it is the platform's revenue.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lyravine::payments {

enum class Tier { kFan, kPremium, kGold };

inline constexpr std::string_view kCurrency = "eur";

// "fan", "premium" or "gold", as support records, sessions and subscriptions store it.
std::string_view TierName(Tier tier);
// The tier a stored name stands for; nullopt for anything else.
std::optional<Tier> ParseTier(std::string_view name);

// 100 for a fan, 349 for a premium fan, 500 for Gold: the monthly price in cents.
int64_t PriceCents(Tier tier);
// 635 for a fan payment, 2840 for a premium one, 0 for Gold: the artist's share in tenths of a
// cent.
int64_t ArtistShareTenthCents(Tier tier);

// Whether `held` already grants what `wanted` would: premium covers fan; Gold covers only Gold.
bool Covers(Tier held, Tier wanted);

// "1,00 €": cents as euros the way the pages show prices; "-12,50 €" for a refund.
std::string FormatEuros(int64_t cents);

// The artist's balance in whole cents: the shares (tenths of a cent) summed, rounded down.
int64_t BalanceCents(const std::vector<int64_t>& share_tenth_cents);

}  // namespace lyravine::payments
