/*
 * Tests ParseMoCatalog against catalogues built in memory, and ReadMoCatalog against a German
 * geonames.mo installed under /usr/share/locale. Catalog lays out a little-endian file for the
 * parser to accept: seven 4-byte header words, the table of ids, the table of translations, then
 * the NUL-terminated strings those tables point at.
 */
#include "concerts/mo_catalog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace lyravine::concerts {
namespace {

// Appends `word` low byte first, so that every number in the catalogue reads as little-endian.
void PutWord(std::string& bytes, uint32_t word) {
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>(word >> shift));
}

// A little-endian catalogue of `entries` (the header entry first, as msgfmt writes it).
std::string Catalog(const std::vector<std::pair<std::string, std::string>>& entries) {
  const auto count = static_cast<uint32_t>(entries.size());
  // The header is seven 4-byte words (28 bytes), and each table entry is a length and an offset (8
  // bytes). With two entries, the translations table starts at 44 and the strings start at 60.
  const uint32_t originals = 28;
  const uint32_t translations = originals + count * 8;
  uint32_t next = translations + count * 8;
  std::string tables;
  std::string strings;
  // All ids are written first and then all translations, so `next` advances through the strings in
  // the same order they are appended. Each length leaves out the trailing NUL, but the offset step
  // counts it.
  for (int side = 0; side < 2; ++side) {
    for (const auto& [id, text] : entries) {
      const std::string& value = side == 0 ? id : text;
      PutWord(tables, static_cast<uint32_t>(value.size()));
      PutWord(tables, next);
      strings += value + '\0';
      next += static_cast<uint32_t>(value.size()) + 1;
    }
  }
  std::string bytes;
  // The count and the two table offsets follow the first two words, and a hash table of size 0 at
  // offset 0 comes last.
  for (uint32_t word : {0x950412deU, 0U, count, originals, translations, 0U, 0U}) {
    PutWord(bytes, word);
  }
  return bytes + tables + strings;
}

// The header entry, whose id is "", must not appear in the result, so only the city remains.
TEST(MoCatalogTest, ReadsEveryTranslationButTheHeader) {
  Result<std::map<std::string, std::string>> catalog = ParseMoCatalog(
      Catalog({{"", "Content-Type: text/plain; charset=UTF-8\n"}, {"2867714", "München"}}));
  ASSERT_TRUE(catalog.ok()) << catalog.status().ToString();
  EXPECT_EQ(*catalog, (std::map<std::string, std::string>{{"2867714", "München"}}));
}

TEST(MoCatalogTest, RefusesBytesThatAreNotACatalogue) {
  const std::string good = Catalog({{"2867714", "München"}});
  // The bad inputs are: no bytes; text with no catalogue header; a catalogue with four bytes of
  // its last string cut off, so that string runs past the end; and one whose first word is zeroed.
  const std::string cases[] = {"", "not a catalogue at all", good.substr(0, good.size() - 4),
                               std::string(4, '\0') + good.substr(4)};
  for (const std::string& bytes : cases) {
    EXPECT_EQ(ParseMoCatalog(bytes).status().code(), Code::kInvalidArgument) << bytes.size();
  }
}

// This test needs the system's German geonames catalogue at this path. It also checks that a
// missing file gives not-found rather than invalid-argument.
TEST(MoCatalogTest, ReadsTheGermanCityNamesDebianShips) {
  Result<std::map<std::string, std::string>> catalog =
      ReadMoCatalog("/usr/share/locale/de/LC_MESSAGES/geonames.mo");
  ASSERT_TRUE(catalog.ok()) << catalog.status().ToString();
  EXPECT_EQ(catalog->at("2886242"), "Köln");
  EXPECT_EQ(ReadMoCatalog("/nonexistent/geonames.mo").status().code(), Code::kNotFound);
}

}  // namespace
}  // namespace lyravine::concerts
