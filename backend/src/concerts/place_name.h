// The form in which place names are compared: accents and case gone, words kept.
#pragma once

#include <string>
#include <string_view>

namespace lyravine::concerts {

// `text` transliterated to ASCII ("Zürich" → "zurich", "São Paulo" → "sao paulo"), lower-cased,
// every run of other characters (spaces, punctuation, brackets) turned into one space between
// words, and trimmed: "  Frankfurt (Oder) " → "frankfurt oder". Empty for text that is not
// UTF-8 or keeps no letter or digit.
std::string FoldPlaceName(std::string_view text);

// True when `words` (folded) are the first whole words of `name` (folded), or all of it.
bool StartsWithWords(std::string_view name, std::string_view words);

}  // namespace lyravine::concerts
