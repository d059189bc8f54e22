import { numberField, textField } from "./fieldReaders";

/** One entry of a song chart `charts/weekly/{week}/{type}`, with why it ranks. */
export interface ChartEntry {
  songId: string;
  artistId: string;
  score: number;
  streams: number;
  saves: number;
  playlistAdds: number;
  shares: number;
  /** TRENDING only: the song's score of the week before. */
  previousScore?: number;
}

/** One entry of a genre's artist chart `artistCharts/weekly/{week}/{GENRE_...}`. */
export interface ArtistChartEntry {
  artistId: string;
  score: number;
  streams: number;
  saves: number;
  playlistAdds: number;
  shares: number;
}

/** A chart document of a week: its type (the document id) and its valid entries, stored order. */
export interface WeekChart {
  type: string;
  ranking: ChartEntry[];
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function isFiniteNumber(value: unknown): value is number {
  return typeof value === "number" && Number.isFinite(value);
}

/** The stored `ranking` list; anything else reads as empty. */
export function rankingOf(data: Record<string, unknown>): unknown[] {
  const ranking = data["ranking"];
  return Array.isArray(ranking) ? (ranking as unknown[]) : [];
}

/** The valid song entries of a stored ranking, in stored order. */
export function chartEntriesOf(ranking: readonly unknown[]): ChartEntry[] {
  return ranking.map(chartEntryOf).filter((entry) => entry !== null);
}

/** A song chart entry, or null when it names no song or has no usable score. */
export function chartEntryOf(value: unknown): ChartEntry | null {
  if (!isRecord(value)) return null;
  const songId = value["songId"];
  const score = value["score"];
  if (typeof songId !== "string" || songId === "" || !isFiniteNumber(score)) return null;
  const entry: ChartEntry = {
    songId,
    artistId: textField(value["artistId"]),
    score,
    streams: numberField(value["streams"]),
    saves: numberField(value["saves"]),
    playlistAdds: numberField(value["playlistAdds"]),
    shares: numberField(value["shares"]),
  };
  const previousScore = value["previousScore"];
  if (isFiniteNumber(previousScore)) entry.previousScore = previousScore;
  return entry;
}

/** An artist chart entry, or null when it names no artist. A missing score reads as 0. */
export function artistChartEntryOf(value: unknown): ArtistChartEntry | null {
  if (!isRecord(value)) return null;
  const artistId = value["artistId"];
  if (typeof artistId !== "string" || artistId === "") return null;
  return {
    artistId,
    score: numberField(value["score"]),
    streams: numberField(value["streams"]),
    saves: numberField(value["saves"]),
    playlistAdds: numberField(value["playlistAdds"]),
    shares: numberField(value["shares"]),
  };
}

/** The song ids of a stored ranking in stored order; an entry without a text id is null. */
export function rankedSongIds(ranking: readonly unknown[]): (string | null)[] {
  return ranking.map((value) => {
    const songId = isRecord(value) ? value["songId"] : undefined;
    return typeof songId === "string" && songId !== "" ? songId : null;
  });
}
