/*
 * Checks that LowerCased handles several scripts and passes broken bytes through. Also checks that
 * AppendUtf8 and NextCodePoint round-trip code points of one to four bytes.
 */
#include "core/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace lyravine {
namespace {

TEST(Utf8Test, LowerCasesEveryScriptAndKeepsBrokenBytes) {
  struct Case {
    std::string text;
    std::string lowered;
  };
  // Simple mappings ignore a letter's position, so the final capital sigma lowers to σ, not ς.
  const Case cases[] = {
      {"Late Train HOME", "late train home"},
      {"ÄRGER über Öl", "ärger über öl"},
      {"ÉCOLE", "école"},
      {"ΣΟΦΙΑ", "σοφια"},
      {"Москва", "москва"},
      {"R&B 🎵", "r&b 🎵"},
      {std::string("A\xFF"
                   "B"),
       std::string("a\xFF"
                   "b")},                          // a stray byte stays
      {std::string("\xC3"), std::string("\xC3")},  // a cut-off sequence stays
      {std::string("\xC0\xAF"
                   "X"),
       std::string("\xC0\xAF"
                   "x")},  // overlong: not decoded
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(LowerCased(c.text), c.lowered);
  }
}

TEST(Utf8Test, RoundTripsCodePointsOfEveryLength) {
  // One code point for each encoded length: one, two, three and four bytes.
  for (const char32_t point : {U'a', U'ß', U'€', U'🎵'}) {
    std::string encoded;
    AppendUtf8(encoded, point);
    std::size_t i = 0;
    EXPECT_EQ(NextCodePoint(encoded, i), point);
    EXPECT_EQ(i, encoded.size());
  }
  std::size_t i = 0;
  // ED A0 80 would decode to U+D800; the rejection moves i by one byte only.
  EXPECT_EQ(NextCodePoint("\xED\xA0\x80", i), std::nullopt) << "a surrogate is not a code point";
  EXPECT_EQ(i, 1u);
  EXPECT_EQ(UpperCodePoint(U'ä'), U'Ä');
}

}  // namespace
}  // namespace lyravine
