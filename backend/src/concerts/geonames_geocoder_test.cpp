#include "concerts/geonames_geocoder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace lyravine::concerts {
namespace {

struct CityCase {
  std::string city;
  std::string country;
  std::string found_city;  // empty: not found
  std::string country_code;
  double latitude = 0;
  double longitude = 0;
};

// The place `city` and `country` resolve to; fails the test when the geocoder cannot answer.
std::optional<CityPlace> Resolve(std::string_view city, std::string_view country) {
  Result<std::optional<CityPlace>> place = GeonamesGeocoder().Resolve(city, country);
  EXPECT_TRUE(place.ok()) << place.status().ToString();
  return place.ok() ? *place : std::nullopt;
}

// Lookups from several threads at once, the first of them reading the gazetteer, all agree.
TEST(GeonamesGeocoderTest, AnswersFromSeveralThreadsAtOnce) {
  const GeonamesGeocoder geocoder;
  std::vector<std::optional<CityPlace>> answers(4);
  std::vector<std::thread> threads;
  threads.reserve(answers.size());
  for (std::optional<CityPlace>& answer : answers) {
    threads.emplace_back([&geocoder, &answer] {
      Result<std::optional<CityPlace>> place = geocoder.Resolve("Hamburg", "");
      if (place.ok()) answer = *place;
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::optional<CityPlace>& answer : answers) {
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->country_code, "DE");
  }
}

TEST(GeonamesGeocoderTest, ResolvesCitiesByTheDocumentedRule) {
  const CityCase cases[] = {
      // Ambiguous names: the most populous without a country, the country's with one.
      {"Paris", "", "Paris", "FR", 48.853, 2.349},
      {"Paris", "US", "Paris", "US", 33.661, -95.556},
      {"Paris", "United States", "Paris", "US", 33.661, -95.556},
      {"Cambridge", "", "Cambridge", "GB", 52.200, 0.117},
      {"Cambridge", "USA", "Cambridge", "US", 42.375, -71.106},
      {"Cambridge", "canada", "Cambridge", "CA", 43.360, -80.313},
      {"Cambridge", "nz", "Cambridge", "NZ", -37.878, 175.440},
      {"London", "Canada", "London", "CA", 42.983, -81.233},
      // Names that begin with the city's words, when no name equals it.
      {"Frankfurt", "", "Frankfurt am Main", "DE", 50.116, 8.684},
      {"Frankfurt", "Germany", "Frankfurt am Main", "DE", 50.116, 8.684},
      {"Frankfurt (Oder)", "", "Frankfurt (Oder)", "DE", 52.347, 14.551},
      {"frankfurt oder", "DE", "Frankfurt (Oder)", "DE", 52.347, 14.551},
      // Accents, case and spaces.
      {"Zürich", "", "Zurich", "CH", 47.367, 8.550},
      {"Malmö", "Sweden", "Malmo", "SE", 55.606, 13.001},
      {"São Paulo", "Brazil", "São Paulo", "BR", -23.548, -46.636},
      {"sao paulo", "", "São Paulo", "BR", -23.548, -46.636},
      {"  BERLIN  ", " germany ", "Berlin", "DE", 52.524, 13.411},
      {"new   york", "us", "New York", "US", 40.714, -74.006},
      // A country the gazetteer does not know narrows nothing; one it knows can rule out all.
      {"Berlin", "Deutschland", "Berlin", "DE", 52.524, 13.411},
      {"Cambridge", "France", ""},
      // German names, as the GeoNames data names the cities in German.
      {"München", "", "Munich", "DE", 48.137, 11.575},
      {"köln", "Deutschland", "Cologne", "DE", 50.933, 6.950},
      {"Wien", "AT", "Vienna", "AT", 48.208, 16.372},
      // Not found: unknown names, word prefixes, nothing to look up.
      {"Xyzzyville", "", ""},
      {"Ber", "", ""},
      {"", "Germany", ""},
      {"!!!", "", ""},
  };
  for (const CityCase& test : cases) {
    SCOPED_TRACE("\"" + test.city + "\", \"" + test.country + "\"");
    const std::optional<CityPlace> place = Resolve(test.city, test.country);
    if (test.found_city.empty()) {
      EXPECT_FALSE(place.has_value()) << place->city << " " << place->country_code;
      continue;
    }
    ASSERT_TRUE(place.has_value());
    EXPECT_EQ(place->city, test.found_city);
    EXPECT_EQ(place->country_code, test.country_code);
    EXPECT_NEAR(place->latitude, test.latitude, 0.001);
    EXPECT_NEAR(place->longitude, test.longitude, 0.001);
  }
}

TEST(GeonamesGeocoderTest, RefusesTextThatIsNotUtf8) {
  EXPECT_FALSE(Resolve("Berl\xff"
                       "in",
                       "")
                   .has_value());
  EXPECT_FALSE(Resolve("\xc3", "").has_value());
  EXPECT_FALSE(Resolve(std::string("Berlin\0x", 8), "").has_value());
}

}  // namespace
}  // namespace lyravine::concerts
