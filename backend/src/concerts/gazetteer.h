// A list of cities in memory and the rule that picks one for a city and country as an artist
// types them.
//
// Resolution rule: the city and the country are compared folded (place_name.h: no accents, no
// case, words only). Cities whose name (or another name of theirs) equals the city are the
// candidates; when there are none,
// cities whose name begins with its words ("Frankfurt" → "Frankfurt am Main", "Frankfurt
// (Oder)"). A country that names countries of the list (an ISO alpha-2 code, "UK", "USA", a
// country's name or its first words: "United States") keeps only the candidates there; a
// country the list does not know ("Deutschland") narrows nothing. Of what is left, the most
// populous city wins; no candidate left means the city is not found.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "concerts/city_geocoder.h"

namespace lyravine::concerts {

struct GazetteerCity {
  std::string name;
  std::vector<std::string> other_names;  // the name in other languages, matched as well
  std::string country;                   // the country's name
  std::string country_code;
  double latitude = 0;
  double longitude = 0;
  uint32_t population = 0;
};

class Gazetteer {
 public:
  explicit Gazetteer(std::vector<GazetteerCity> cities);

  std::optional<CityPlace> Resolve(std::string_view city, std::string_view country) const;

 private:
  struct Entry {
    std::string key;       // a folded name of the city
    std::size_t city = 0;  // index into cities_
  };

  // The codes of the countries `country` names; empty when it names none.
  std::set<std::string> CountriesNamed(std::string_view country) const;

  std::vector<GazetteerCity> cities_;
  std::vector<Entry> entries_;  // by key, then the most populous first
  std::vector<std::pair<std::string, std::string>> countries_;  // folded name, code
};

}  // namespace lyravine::concerts
