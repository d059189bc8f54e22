import type { ChartEntry } from "../../records/chart";
import type { SongItem } from "../../records/song";
import { readChart, readStoredRanking } from "../../services/charts";
import { readSong } from "../../services/songs";
import { previousWeekKey } from "../../utils/weekKey";

import { previousPositions } from "./movement";

/** One shown row: the song (with `songID` set), why it ranks, and its two places. */
export interface ChartRowData {
  song: SongItem;
  entry: ChartEntry;
  position: number;
  /** Its place in last week's stored ranking; undefined when it was not listed. */
  previousPosition: number | undefined;
}

async function readPreviousPositions(week: string, type: string): Promise<Map<string, number>> {
  const previous = previousWeekKey(week);
  const ranking = previous === null ? null : await readStoredRanking(previous, type);
  return previousPositions(ranking ?? []);
}

/**
 * The rows of a chart. Songs resolve concurrently but keep the stored order; a song that no
 * longer exists is left out and the rows below it move up. Rejects when any read fails.
 */
export async function readChartRows(week: string, type: string): Promise<ChartRowData[]> {
  const [stored, previous] = await Promise.all([
    readChart(week, type),
    readPreviousPositions(week, type),
  ]);
  const entries = stored ?? [];
  const songs = await Promise.all(entries.map((entry) => readSong(entry.songId)));
  const rows: ChartRowData[] = [];
  songs.forEach((song, index) => {
    const entry = entries[index];
    if (song === null || entry === undefined) return;
    rows.push({
      song: { ...song, songID: entry.songId },
      entry,
      position: rows.length + 1,
      previousPosition: previous.get(entry.songId),
    });
  });
  return rows;
}
