/*
 * Resolves a typed city and country to one city's place from an in-memory city list. The
 * constructor folds every name once, building an index of (key, city) entries sorted for binary
 * search and a list of folded country names with their codes. Resolve folds the query, asks
 * CountriesNamed which codes the country text selects, and walks the index from the city's key:
 * first over equal keys, then over keys that begin with its words.
 */
#include "concerts/gazetteer.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <utility>

#include "concerts/place_name.h"

namespace lyravine::concerts {
namespace {

// Country abbreviations in common use that are not ISO codes.
const std::map<std::string, std::string, std::less<>> kCountryAbbreviations = {{"uk", "GB"},
                                                                               {"usa", "US"}};

// The cast to unsigned char keeps std::toupper defined for bytes above 127.
std::string UpperAscii(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

}  // namespace

Gazetteer::Gazetteer(std::vector<GazetteerCity> cities) : cities_(std::move(cities)) {
  std::map<std::string, std::string> countries;  // by the raw name: each is folded once
  for (std::size_t index = 0; index < cities_.size(); ++index) {
    const GazetteerCity& city = cities_[index];
    // A set, so that names folding alike add one entry; an empty key is dropped so no lookup can
    // match it.
    std::set<std::string> keys{FoldPlaceName(city.name)};
    for (const std::string& name : city.other_names) keys.insert(FoldPlaceName(name));
    keys.erase("");
    for (const std::string& key : keys) entries_.push_back({key, index});
    // emplace keeps the first code seen for a country name.
    countries.emplace(city.country, city.country_code);
  }
  std::sort(entries_.begin(), entries_.end(), [this](const Entry& a, const Entry& b) {
    if (a.key != b.key) return a.key < b.key;
    const GazetteerCity& first = cities_[a.city];
    const GazetteerCity& second = cities_[b.city];
    // Within one key, the larger population comes first and then the country code, so the first
    // in-country entry among equal keys is the most populous.
    if (first.population != second.population) return first.population > second.population;
    return first.country_code < second.country_code;
  });
  for (const auto& [name, code] : countries) countries_.emplace_back(FoldPlaceName(name), code);
}

std::set<std::string> Gazetteer::CountriesNamed(std::string_view country) const {
  const std::string folded = FoldPlaceName(country);
  std::set<std::string> codes;
  if (folded.empty()) return codes;
  if (const auto abbreviation = kCountryAbbreviations.find(folded);
      abbreviation != kCountryAbbreviations.end()) {
    codes.insert(abbreviation->second);
  }
  const std::string code = UpperAscii(folded);
  for (const auto& [name, country_code] : countries_) {
    // For example "us" upper-cased gives "US", which equals a code, while "united states" matches
    // a name beginning with those words; one text can select several countries.
    if (country_code == code || StartsWithWords(name, folded)) codes.insert(country_code);
  }
  return codes;
}

std::optional<CityPlace> Gazetteer::Resolve(std::string_view city, std::string_view country) const {
  const std::string key = FoldPlaceName(city);
  if (key.empty()) return std::nullopt;
  const std::set<std::string> countries = CountriesNamed(country);
  const auto in_country = [&countries](const GazetteerCity& candidate) {
    return countries.empty() || countries.contains(candidate.country_code);
  };
  // Equal names come first in key order, the most populous first among them; the names that
  // begin with the city's words follow (a space sorts before every letter and digit).
  auto it = std::lower_bound(
      entries_.begin(), entries_.end(), key,
      [](const Entry& entry, const std::string& wanted) { return entry.key < wanted; });
  const GazetteerCity* best = nullptr;
  // The loop consumes every equal key even after a match, so the prefix loop below starts past
  // them.
  for (; it != entries_.end() && it->key == key; ++it) {
    if (best == nullptr && in_country(cities_[it->city])) best = &cities_[it->city];
  }
  if (best == nullptr) {
    for (; it != entries_.end() && StartsWithWords(it->key, key); ++it) {
      const GazetteerCity& candidate = cities_[it->city];
      // Strict > keeps the earlier entry on a population tie.
      if (in_country(candidate) && (best == nullptr || candidate.population > best->population)) {
        best = &candidate;
      }
    }
  }
  if (best == nullptr) return std::nullopt;
  return CityPlace{.city = best->name,
                   .country_code = best->country_code,
                   .latitude = best->latitude,
                   .longitude = best->longitude};
}

}  // namespace lyravine::concerts
