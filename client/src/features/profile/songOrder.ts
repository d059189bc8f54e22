import type { SongItem } from "../../records/song";

function addedMillis(song: SongItem): number {
  return song.date_added?.toMillis() ?? 0;
}

/**
 * The profile's single songs: album songs left out, pinned songs first, each group newest
 * first; a song without a date counts as the oldest.
 */
export function profileSongOrder(
  songs: readonly SongItem[],
  pinned: readonly string[],
): SongItem[] {
  const rank = (song: SongItem) => (pinned.includes(song.id) ? 0 : 1);
  return songs
    .filter((song) => !song.isInAlbum)
    .sort((a, b) => rank(a) - rank(b) || addedMillis(b) - addedMillis(a));
}
