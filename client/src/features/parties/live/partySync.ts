import type { Party } from "../../../records/party";
import type { SongItem } from "../../../records/song";

/** The song and start time this client last started playing, the start to the millisecond. */
export interface AppliedPair {
  songId: string;
  startedAtMs: number;
}

/**
 * What the party's audio does after a change of the party record or of the loaded songs.
 * "play" starts `song` at the position its start time implies once the source can play, and
 * makes `pair` the applied one; "resume" continues a paused audio and leaves a playing one.
 */
export type SyncAction =
  | { kind: "stop" }
  | { kind: "pause" }
  | { kind: "none" }
  | { kind: "resume" }
  | { kind: "play"; song: SongItem; pair: AppliedPair };

/** The song id at `currentTrackIndex`, or null when the queue has none there. */
export function currentTrackId(party: Party): string | null {
  return party.trackIds[party.currentTrackIndex] ?? null;
}

/**
 * The party record is the only authority: a client seeks once per song and start time and then
 * plays on freely, so the action depends on the record, the pair applied last and the songs
 * loaded so far. A song not loaded yet plays when the songs arrive; nothing advances at a song's
 * end, since only a new record moves the party on.
 */
export function syncActionOf(
  party: Party,
  applied: AppliedPair | null,
  songs: readonly SongItem[],
): SyncAction {
  if (party.status === "ended" || party.playbackState === "idle") return { kind: "stop" };
  if (party.playbackState === "paused") return { kind: "pause" };
  if (party.playbackState !== "playing") return { kind: "none" };

  const songId = currentTrackId(party);
  // A playing record without a start names no position; the host side always writes both.
  if (songId === null || party.trackStartedAt === null) return { kind: "none" };
  const pair = { songId, startedAtMs: Math.floor(party.trackStartedAt.toMillis()) };
  if (applied?.songId === pair.songId && applied.startedAtMs === pair.startedAtMs) {
    return { kind: "resume" };
  }
  const song = songs.find((loaded) => loaded.id === songId);
  return song ? { kind: "play", song, pair } : { kind: "none" };
}

/** Seconds into a song at `nowMs` whose position was 0 at `startedAtMs`; never below 0. */
export function positionAt(startedAtMs: number, nowMs: number): number {
  return Math.max(0, (nowMs - startedAtMs) / 1000);
}
