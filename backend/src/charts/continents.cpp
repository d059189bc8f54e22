/*
 * Maps a two-letter country code to the code of its continent chart. The lists in kRegions are
 * read once into a 26×26 table indexed by the two letters, holding an index into kContinents.
 * ContinentOf builds that table on its first call and then only looks up cells.
 */
#include "charts/continents.h"

#include <cstddef>

namespace lyravine::charts {
namespace {

struct Region {
  std::string_view continent;
  // The constructor reads a code every three characters, so the separator must be exactly one
  // space.
  std::string_view countries;  // codes separated by one space
};

constexpr Region kRegions[] = {
    {"EU",
     "AD AL AT AX BA BE BG BY CH CY CZ DE DK EE ES FI FO FR GB GG GI GR HR HU IE IM IS IT JE LI "
     "LT LU LV MC MD ME MK MT NL NO PL PT RO RS RU SE SI SJ SK SM UA VA XK"},
    {"NA",
     "AG AI AW BB BL BM BQ BS BZ CA CR CU CW DM DO GD GL GP GT HN HT JM KN KY LC MF MQ MS MX NI "
     "PA PM PR SV SX TC TT UM US VC VG VI"},
    {"SA", "AR BO BR BV CL CO EC FK GF GS GY PE PY SR UY VE"},
    {"ASIA",
     "AE AF AM AZ BD BH BN BT CN GE HK ID IL IN IO IQ IR JO JP KG KH KP KR KW KZ LA LB LK MM MN "
     "MO MV MY NP OM PH PK PS QA SA SG SY TH TJ TL TM TR TW UZ VN YE"},
    {"AF",
     "AO BF BI BJ BW CD CF CG CI CM CV DJ DZ EG EH ER ET GA GH GM GN GQ GW KE KM LR LS LY MA MG "
     "ML MR MU MW MZ NA NE NG RE RW SC SD SH SL SN SO SS ST SZ TD TG TN TZ UG YT ZA ZM ZW"},
    {"OC", "AS AU CC CK CX FJ FM GU HM KI MH MP NC NF NR NU NZ PF PG PN PW SB TK TO TV VU WF WS"},
};

constexpr std::size_t kLetters = 26;

// Index into kContinents for each pair of letters, -1 for none; filled once from kRegions.
class ContinentTable {
 public:
  ContinentTable() {
    cells_.fill(-1);
    for (const Region& region : kRegions) {
      int continent = 0;
      while (kContinents[static_cast<std::size_t>(continent)] != region.continent) ++continent;
      // at + 1 < size stops at the last full pair. A code listed under two regions keeps the later
      // region.
      for (std::size_t at = 0; at + 1 < region.countries.size(); at += 3) {
        cells_[Cell(region.countries[at], region.countries[at + 1])] = continent;
      }
    }
  }

  std::optional<std::string_view> Find(std::string_view country) const {
    // Only two uppercase letters pass, which keeps Cell within the 676 cells; lowercase codes find
    // nothing.
    if (country.size() != 2 || !IsLetter(country[0]) || !IsLetter(country[1])) return std::nullopt;
    const int continent = cells_[Cell(country[0], country[1])];
    if (continent < 0) return std::nullopt;
    return kContinents[static_cast<std::size_t>(continent)];
  }

 private:
  static bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }
  static std::size_t Cell(char first, char second) {
    return static_cast<std::size_t>(first - 'A') * kLetters +
           static_cast<std::size_t>(second - 'A');
  }

  std::array<int, kLetters * kLetters> cells_{};
};

}  // namespace

std::optional<std::string_view> ContinentOf(std::string_view country) {
  // A function-local static is built once, on first use, and its initialisation is thread-safe in
  // C++11 and later.
  static const ContinentTable table;
  return table.Find(country);
}

}  // namespace lyravine::charts
