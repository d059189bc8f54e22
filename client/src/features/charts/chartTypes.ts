// How a chart type reads to people: its title, its place among the cards and its colours.
// Types are compared in upper case wherever they come from (document ids, route parameters).

const kNamedTitles: Readonly<Record<string, string>> = {
  GLOBAL: "Global Charts",
  TRENDING: "Trending",
  HOTTEST: "Hottest",
  EU: "Europe",
  NA: "North America",
  // As region codes SA and AF would name Saudi Arabia and Afghanistan; as chart types they are
  // continents.
  SA: "South America",
  ASIA: "Asia",
  AF: "Africa",
  OC: "Oceania",
};

const kCardOrder = ["GLOBAL", "TRENDING", "HOTTEST", "EU", "NA", "SA", "ASIA", "AF", "OC"];

const kGradients = new Set(["GLOBAL", "TRENDING", "HOTTEST", "EU"]);

const kRegionNames = new Intl.DisplayNames(["en"], { type: "region" });

function regionName(code: string): string {
  try {
    return kRegionNames.of(code) ?? code;
  } catch {
    return code;
  }
}

/** The title of a chart: a fixed name, a country's English name, or the type itself. */
export function chartTitle(type: string): string {
  const upper = type.toUpperCase();
  const named = kNamedTitles[upper];
  if (named !== undefined) return named;
  return /^[A-Z]{2}$/.test(upper) ? regionName(upper) : upper;
}

/** Genre charts are shown by the genre view, never as cards. */
export function isGenreChart(type: string): boolean {
  return type.toUpperCase().startsWith("GENRE_");
}

/** Card order: unlisted types first, then the fixed order; ties by the codes in the locale. */
export function compareChartTypes(a: string, b: string): number {
  const placeOf = (type: string) => kCardOrder.indexOf(type.toUpperCase());
  return placeOf(a) - placeOf(b) || a.localeCompare(b);
}

/** The class that gives a card its type's background gradient. */
export function chartGradientClass(type: string): string {
  const upper = type.toUpperCase();
  return `chart-gradient-${kGradients.has(upper) ? upper.toLowerCase() : "other"}`;
}

/** "Week 51 · 2026" for "2026-W51"; a text that is no such key is shown as it is. */
export function weekLabel(week: string): string {
  const at = week.indexOf("-W");
  if (at < 0) return week;
  return `Week ${week.slice(at + 2).padStart(2, "0")} · ${week.slice(0, at)}`;
}
