import { rankedSongIds } from "../../records/chart";

export type MovementKind = "new" | "up" | "down" | "same";

export interface Movement {
  kind: MovementKind;
  mark: string;
}

/**
 * Each song's 1-based place in a stored ranking. Every stored entry counts, including entries of
 * songs that no longer exist; a song listed twice keeps its later place.
 */
export function previousPositions(ranking: readonly unknown[]): Map<string, number> {
  const places = new Map<string, number>();
  rankedSongIds(ranking).forEach((songId, index) => {
    if (songId !== null) places.set(songId, index + 1);
  });
  return places;
}

/** The mark of a row at `position` that stood at `previous` last week (undefined: not listed). */
export function movementOf(previous: number | undefined, position: number): Movement {
  if (previous === undefined) return { kind: "new", mark: "NEW" };
  const change = previous - position;
  if (change > 0) return { kind: "up", mark: `▲ ${change}` };
  if (change < 0) return { kind: "down", mark: `▼ ${-change}` };
  return { kind: "same", mark: "-" };
}
