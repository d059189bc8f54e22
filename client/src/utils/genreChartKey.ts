/**
 * The id of a genre's chart documents: "GENRE_" and the name trimmed, upper-cased, "&" written
 * as "AND" and every run of white space as one underscore ("R&B" → "GENRE_RANDB"). The
 * service's chart job derives the same ids.
 */
export function genreChartKey(genre: string): string {
  return `GENRE_${genre.trim().toUpperCase().replaceAll("&", "AND").replace(/\s+/g, "_")}`;
}
