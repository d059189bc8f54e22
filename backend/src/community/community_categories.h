// The swipe categories of the community area, in the order the entry view lists them; each key
// is the name of the `communities/{category}` document that holds its profiles, and each
// category's profiles carry only its own extra fields.
#pragma once

#include <array>
#include <string_view>

namespace lyravine::community {

struct CommunityCategory {
  std::string_view key;
  bool credits = false;
  bool languages = false;
  bool manages = false;
};

inline constexpr std::array<CommunityCategory, 6> kCommunityCategories = {{
    {.key = "singers", .languages = true},
    {.key = "producers", .credits = true},
    {.key = "engineers", .credits = true},
    {.key = "managers", .manages = true},
    {.key = "writers", .credits = true, .languages = true},
    {.key = "instrumentalists"},
}};

}  // namespace lyravine::community
