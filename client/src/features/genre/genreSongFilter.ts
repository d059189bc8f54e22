import type { SongItem } from "../../records/song";

/**
 * The songs whose title and artist, joined without a separator, contain the text, ignoring
 * case: "rockjohn" finds "Rock" by "John".
 */
export function filterGenreSongs(songs: readonly SongItem[], text: string): SongItem[] {
  const wanted = text.toLowerCase();
  return songs.filter((song) => `${song.title}${song.artist}`.toLowerCase().includes(wanted));
}
