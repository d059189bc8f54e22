// The id of a genre's chart documents, shared by the chart job and the client's genre view:
// "GENRE_" and the name trimmed, upper-cased, "&" written as "AND" and every run of white space
// as one underscore ("R&B" → "GENRE_RANDB", "Hip-Hop" → "GENRE_HIP-HOP"). Genres are the
// catalogue's ASCII names; other bytes pass unchanged.
#pragma once

#include <string>
#include <string_view>

namespace lyravine::catalogue {

std::string GenreChartKey(std::string_view genre);

}  // namespace lyravine::catalogue
