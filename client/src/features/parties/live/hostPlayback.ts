import type { Party } from "../../../records/party";

/**
 * What "Start Music" / "Pause" / "Resume" writes: a pause at the service's time; a resume that
 * moves the start forward by the pause's length, so every client continues where the pause
 * left it; or a fresh start of the current song at the service's time.
 */
export type PlaybackToggle =
  { kind: "pause" } | { kind: "resume"; trackStartedAtMs: number } | { kind: "start" };

/** The toggle for the party as recorded, at `serviceNowMs` on the service's clock. */
export function playbackToggleOf(party: Party, serviceNowMs: number): PlaybackToggle {
  if (party.playbackState === "playing") return { kind: "pause" };
  const { pausedAt, trackStartedAt } = party;
  if (party.playbackState === "paused" && pausedAt !== null && trackStartedAt !== null) {
    const playedMs = Math.max(0, pausedAt.toMillis() - trackStartedAt.toMillis());
    return { kind: "resume", trackStartedAtMs: serviceNowMs - playedMs };
  }
  return { kind: "start" };
}

/** The label of the toggle for the recorded playback state. */
export function playbackToggleLabel(playbackState: string): string {
  if (playbackState === "playing") return "Pause";
  return playbackState === "paused" ? "Resume" : "Start Music";
}

/** The index "Next Song" moves to; null at the last song, where nothing happens. */
export function nextTrackIndex(party: Party): number | null {
  const next = party.currentTrackIndex + 1;
  return next < party.trackIds.length ? next : null;
}

/** The index "Previous Song" moves to: the one before, or the first song again. */
export function previousTrackIndex(party: Party): number {
  return Math.max(0, party.currentTrackIndex - 1);
}

/**
 * The displayed queue with the entry at `from` moved to `to`; only the host's view changes,
 * the party's `trackIds` stay as they are.
 */
export function movedEntry<T>(entries: readonly T[], from: number, to: number): T[] {
  const moved = [...entries];
  if (from < 0 || from >= moved.length || to < 0 || to >= moved.length) return moved;
  const [entry] = moved.splice(from, 1) as [T];
  moved.splice(to, 0, entry);
  return moved;
}
