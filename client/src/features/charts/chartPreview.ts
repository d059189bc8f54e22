import type { ChartEntry } from "../../records/chart";
import { readSong } from "../../services/songs";

/** What a card shows of one of its leading songs. */
export interface PreviewSong {
  title: string;
  coverURL: string;
}

/** The three highest scores, whatever order the ranking was stored in; equal scores keep it. */
export function leadingEntries(ranking: readonly ChartEntry[]): ChartEntry[] {
  return [...ranking].sort((a, b) => b.score - a.score).slice(0, 3);
}

/**
 * The card's songs: the three leading entries resolved concurrently, in order, missing songs
 * left out; a song without a title reads "Song".
 */
export async function readPreviewSongs(ranking: readonly ChartEntry[]): Promise<PreviewSong[]> {
  const songs = await Promise.all(leadingEntries(ranking).map((entry) => readSong(entry.songId)));
  return songs
    .filter((song) => song !== null)
    .map((song) => ({ title: song.title || "Song", coverURL: song.coverURL }));
}
