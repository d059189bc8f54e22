import type { SongItem } from "../../records/song";

/** A pre-release song: shown, but not played from the profile. */
export function isLocked(song: Pick<SongItem, "preRelease">): boolean {
  return song.preRelease === true;
}

/** Milliseconds of a date; a missing one counts as the earliest possible time. */
function timeOf(stamp: SongItem["date_added"]): number {
  return stamp ? stamp.toMillis() : Number.NEGATIVE_INFINITY;
}

/** Newest first by the date `dateOf` names; items without a date last. The sort is stable. */
export function newestFirstBy<Item>(
  items: readonly Item[],
  dateOf: (item: Item) => SongItem["date_added"],
): Item[] {
  return [...items].sort((a, b) => {
    const [timeA, timeB] = [timeOf(dateOf(a)), timeOf(dateOf(b))];
    if (timeA === timeB) return 0;
    return timeB > timeA ? 1 : -1;
  });
}

type DatedSong = Pick<SongItem, "id" | "date_added" | "preRelease">;

/** Newest `date_added` first; songs without a date last. */
export function newestFirst<Song extends DatedSong>(songs: readonly Song[]): Song[] {
  return newestFirstBy(songs, (song) => song.date_added);
}

/** The order of the track list: pinned songs first, each group newest first. */
export function displayOrder<Song extends DatedSong>(
  songs: readonly Song[],
  pinned: readonly string[],
): Song[] {
  const pins = new Set(pinned);
  const sorted = newestFirst(songs);
  return [
    ...sorted.filter((song) => pins.has(song.id)),
    ...sorted.filter((song) => !pins.has(song.id)),
  ];
}

/**
 * What a row and the header's Play hand the player: the owner's songs newest first, without the
 * locked ones, so that skipping never reaches a pre-release.
 */
export function playQueue<Song extends DatedSong>(songs: readonly Song[]): Song[] {
  return newestFirst(songs).filter((song) => !isLocked(song));
}
