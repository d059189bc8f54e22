import type { Party } from "../../../records/party";
import type { SongItem } from "../../../records/song";
import { timeText } from "../../../utils/timeText";

import { currentTrackId } from "./partySync";

/** Seconds assumed for a song whose record names no length. */
export const kFallbackDurationSeconds = 180;

/** What the header shows before its first tick and while the party has no start time. */
export const kIdleTimeLabel = "0:00 / 0:00";

/**
 * The song the header names: the one whose id is at `currentTrackIndex`, the song that plays;
 * null when that song is missing (a missing song shortens the loaded list, so a position in it
 * would name another song).
 */
export function currentSongOf(party: Party, songs: readonly SongItem[]): SongItem | null {
  const songId = currentTrackId(party);
  return songs.find((song) => song.id === songId) ?? null;
}

/**
 * Seconds into the current song at `nowMs` on the service's clock: up to the pause while paused,
 * never below 0; null while the party has no start time.
 */
export function elapsedSeconds(party: Party, nowMs: number): number | null {
  if (party.trackStartedAt === null) return null;
  const endMs =
    party.playbackState === "paused" && party.pausedAt !== null ? party.pausedAt.toMillis() : nowMs;
  return Math.max(0, (endMs - party.trackStartedAt.toMillis()) / 1000);
}

export interface SongProgress {
  /** Share of the song played, 0 to 1. */
  fraction: number;
  /** "elapsed / duration"; the elapsed part keeps counting past the end. */
  label: string;
}

/** The header's bar and time label at `nowMs`; null while the party has no start time. */
export function songProgressOf(party: Party, song: SongItem, nowMs: number): SongProgress | null {
  const elapsed = elapsedSeconds(party, nowMs);
  if (elapsed === null) return null;
  const duration = song.duration ?? kFallbackDurationSeconds;
  return {
    fraction: duration > 0 ? Math.min(elapsed / duration, 1) : 1,
    label: `${timeText(elapsed)} / ${timeText(duration)}`,
  };
}
