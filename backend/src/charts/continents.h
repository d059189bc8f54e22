// The continent charts' regions: a fixed table from ISO 3166-1 alpha-2 country codes to the
// chart types EU, NA, SA, ASIA, AF and OC. Russia, Cyprus and the Caucasus' western neighbours
// count as Europe, Turkey and the Caucasus as Asia, Central America and the Caribbean as North
// America; Antarctica and unknown codes belong to none.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace lyravine::charts {

inline constexpr std::array<std::string_view, 6> kContinents = {"EU",   "NA", "SA",
                                                                "ASIA", "AF", "OC"};

// The continent chart type of `country`, or none.
std::optional<std::string_view> ContinentOf(std::string_view country);

}  // namespace lyravine::charts
