import { Timestamp } from "@lyravine/sdk";
import { describe, expect, it } from "vitest";

import { type Party, partyOf } from "../../../records/party";
import type { SongItem } from "../../../records/song";
import { songItemOf } from "../../../services/songs";

import { nextTrackIndex, playbackToggleOf, previousTrackIndex } from "./hostPlayback";
import { currentSongOf, songProgressOf } from "./nowPlaying";
import { type AppliedPair, positionAt, type SyncAction, syncActionOf } from "./partySync";

const kStartMs = 1_000_000;

interface PlaybackFields {
  status?: string;
  playbackState?: string;
  trackIds?: string[];
  currentTrackIndex?: number;
  trackStartedAtMs?: number | null;
  pausedAtMs?: number | null;
}

/** A live party playing the first of songs a, b and c since kStartMs, unless told otherwise. */
function partyWith(fields: PlaybackFields = {}): Party {
  const stamp = (ms: number | null | undefined) =>
    ms === null || ms === undefined ? null : Timestamp.fromMillis(ms);
  return partyOf("p", {
    artistID: "host",
    status: fields.status ?? "live",
    playbackState: fields.playbackState ?? "playing",
    trackIds: fields.trackIds ?? ["a", "b", "c"],
    currentTrackIndex: fields.currentTrackIndex ?? 0,
    trackStartedAt: stamp(
      fields.trackStartedAtMs === undefined ? kStartMs : fields.trackStartedAtMs,
    ),
    pausedAt: stamp(fields.pausedAtMs),
  });
}

function song(id: string, duration?: number): SongItem {
  return songItemOf(id, {
    title: `Song ${id}`,
    songURL: `https://audio.example.com/${id}.wav`,
    ...(duration === undefined ? {} : { duration }),
  });
}

const kAll = [song("a"), song("b"), song("c")];

/** The action with a played song reduced to its id, so a table can name it. */
function described(action: SyncAction): unknown {
  return action.kind === "play"
    ? { kind: "play", song: action.song.id, pair: action.pair }
    : action;
}

describe("the synchronisation rule", () => {
  const applied: AppliedPair = { songId: "a", startedAtMs: kStartMs };
  const cases: [string, PlaybackFields, AppliedPair | null, SongItem[], unknown][] = [
    [
      "an ended party stops, whatever it was playing",
      { status: "ended" },
      applied,
      kAll,
      { kind: "stop" },
    ],
    ["idle stops", { playbackState: "idle" }, applied, kAll, { kind: "stop" }],
    [
      "paused pauses and keeps the position",
      { playbackState: "paused" },
      applied,
      kAll,
      { kind: "pause" },
    ],
    ["an unknown state does nothing", { playbackState: "buffering" }, null, kAll, { kind: "none" }],
    [
      "a first sight of the playing song starts it with its pair",
      {},
      null,
      kAll,
      { kind: "play", song: "a", pair: applied },
    ],
    ["the applied pair only resumes", {}, applied, kAll, { kind: "resume" }],
    [
      "the same pair within the millisecond only resumes",
      { trackStartedAtMs: kStartMs + 0.4 },
      applied,
      kAll,
      { kind: "resume" },
    ],
    [
      "a start one millisecond later seeks again",
      { trackStartedAtMs: kStartMs + 1 },
      applied,
      kAll,
      { kind: "play", song: "a", pair: { songId: "a", startedAtMs: kStartMs + 1 } },
    ],
    [
      "another song seeks",
      { currentTrackIndex: 2, trackStartedAtMs: kStartMs + 5000 },
      applied,
      kAll,
      { kind: "play", song: "c", pair: { songId: "c", startedAtMs: kStartMs + 5000 } },
    ],
    [
      "a song not loaded yet waits, its pair still not applied",
      { currentTrackIndex: 1 },
      applied,
      [song("a")],
      { kind: "none" },
    ],
    [
      "the song is found by id, not by its place in a shortened list",
      { currentTrackIndex: 2 },
      null,
      [song("a"), song("c")],
      { kind: "play", song: "c", pair: { songId: "c", startedAtMs: kStartMs } },
    ],
    [
      "an index past the queue does nothing",
      { currentTrackIndex: 3 },
      null,
      kAll,
      { kind: "none" },
    ],
    [
      "a playing record without a start does nothing",
      { trackStartedAtMs: null },
      null,
      kAll,
      { kind: "none" },
    ],
    ["a cancelled party keeps playing", { status: "cancelled" }, applied, kAll, { kind: "resume" }],
  ];

  it.each(cases)("%s", (_name, fields, pair, songs, expected) => {
    expect(described(syncActionOf(partyWith(fields), pair, songs))).toEqual(expected);
  });

  it.each([
    ["a late guest starts mid-song", kStartMs + 42_500, 42.5],
    ["a clock ahead of the start still starts at 0", kStartMs - 3000, 0],
  ])("%s", (_name, nowMs, seconds) => {
    expect(positionAt(kStartMs, nowMs)).toBe(seconds);
  });
});

describe("the now-playing header", () => {
  it("names the song whose id is at currentTrackIndex, nothing when it is missing", () => {
    const shortened = [song("a"), song("c")];
    expect(currentSongOf(partyWith({ currentTrackIndex: 2 }), shortened)?.id).toBe("c");
    expect(currentSongOf(partyWith({ currentTrackIndex: 1 }), shortened)).toBeNull();
  });

  const cases: [string, PlaybackFields, number | undefined, number, unknown][] = [
    [
      "playing counts from the start",
      {},
      200,
      kStartMs + 65_400,
      { fraction: 65.4 / 200, label: "1:05 / 3:20" },
    ],
    [
      "paused stays at the pause",
      { playbackState: "paused", pausedAtMs: kStartMs + 30_000 },
      200,
      kStartMs + 500_000,
      { fraction: 30 / 200, label: "0:30 / 3:20" },
    ],
    [
      "a song without a length counts 180 seconds",
      {},
      undefined,
      kStartMs + 90_000,
      { fraction: 0.5, label: "1:30 / 3:00" },
    ],
    [
      "past the end the bar stays full and the label counts on",
      {},
      60,
      kStartMs + 75_000,
      { fraction: 1, label: "1:15 / 1:00" },
    ],
    [
      "a clock behind the start never shows a negative time",
      {},
      60,
      kStartMs - 5000,
      { fraction: 0, label: "0:00 / 1:00" },
    ],
    ["no start time leaves the label as it is", { trackStartedAtMs: null }, 60, kStartMs, null],
  ];

  it.each(cases)("%s", (_name, fields, duration, nowMs, expected) => {
    expect(songProgressOf(partyWith(fields), song("a", duration), nowMs)).toEqual(expected);
  });
});

describe("the host's playback decisions", () => {
  it.each([
    ["playing pauses", {}, { kind: "pause" }],
    [
      "idle starts the song afresh",
      { playbackState: "idle", trackStartedAtMs: null },
      { kind: "start" },
    ],
    [
      "a resume moves the start forward by the pause's length",
      { playbackState: "paused", pausedAtMs: kStartMs + 40_000 },
      { kind: "resume", trackStartedAtMs: kStartMs + 100_000 - 40_000 },
    ],
    ["a pause without its moment starts afresh", { playbackState: "paused" }, { kind: "start" }],
  ] as [string, PlaybackFields, unknown][])("%s", (_name, fields, expected) => {
    expect(playbackToggleOf(partyWith(fields), kStartMs + 100_000)).toEqual(expected);
  });

  it("moves next until the last song and back to the first at most", () => {
    expect(nextTrackIndex(partyWith({ currentTrackIndex: 1 }))).toBe(2);
    expect(nextTrackIndex(partyWith({ currentTrackIndex: 2 }))).toBeNull();
    expect(previousTrackIndex(partyWith({ currentTrackIndex: 2 }))).toBe(1);
    expect(previousTrackIndex(partyWith({ currentTrackIndex: 0 }))).toBe(0);
  });
});
