/** The catalogue's genres, always offered in this order ("Funk" precedes "Electronic"). */
export const kGenres = [
  "Acoustic",
  "Alternative",
  "Blues",
  "Classical",
  "Country",
  "Dance",
  "DnB",
  "Funk",
  "Electronic",
  "Hip-Hop",
  "House",
  "Indie",
  "Jazz",
  "Lounge",
  "Metal",
  "Pop",
  "R&B",
  "Reggae",
  "Rock",
  "Soul",
] as const;

export type Genre = (typeof kGenres)[number];

/** What the upload forms preselect. */
export const kDefaultGenre: Genre = kGenres[0];
