/*
 * Trims white space from both ends of the view first, so the loop only meets inner runs; it then
 * appends byte by byte, and the in_space flag lets only the first space of each run add an
 * underscore.
 */
#include "catalogue/genre_chart_key.h"

#include <cctype>

namespace lyravine::catalogue {
namespace {

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

std::string GenreChartKey(std::string_view genre) {
  while (!genre.empty() && IsSpace(genre.front())) genre.remove_prefix(1);
  while (!genre.empty() && IsSpace(genre.back())) genre.remove_suffix(1);
  std::string key = "GENRE_";
  bool in_space = false;
  for (const char c : genre) {
    if (IsSpace(c)) {
      if (!in_space) key += '_';
      in_space = true;
      continue;
    }
    in_space = false;
    if (c == '&') {
      key += "AND";
    } else {
      key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  return key;
}

}  // namespace lyravine::catalogue
