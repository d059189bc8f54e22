/** What the matches search looks at. */
export interface Searchable {
  name: string;
  artistName: string;
  genres: readonly string[];
}

/**
 * Whether a match fits the search text: the text lower-cased and cut at blanks; no pieces
 * fit everyone, otherwise any piece found in the name, the artist name or a genre.
 */
export function fitsSearch(match: Searchable, text: string): boolean {
  const pieces = text
    .toLowerCase()
    .split(/\s+/)
    .filter((piece) => piece !== "");
  if (pieces.length === 0) return true;
  const fields = [match.name, match.artistName, ...match.genres].map((field) =>
    field.toLowerCase(),
  );
  return pieces.some((piece) => fields.some((field) => field.includes(piece)));
}
