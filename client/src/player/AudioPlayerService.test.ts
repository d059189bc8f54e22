import { signInWithEmailAndPassword, signOut } from "@lyravine/sdk";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { SeededServer } from "../../test/server";
import type * as Backend from "../backend";
import type * as SongAudio from "../services/songAudio";
import type * as Support from "../services/support";

import type * as Engine from "./AudioPlayerService";
import type { PlayerItem } from "./types";

const kFanEmail = "engine-fan@test.lyravine";
const kPassword = "engine-pass";

/**
 * The browser's audio element as far as the engine uses it; jsdom cannot play audio. Tests move
 * its clock and end it by hand.
 */
class StandInAudio extends EventTarget {
  currentTime = 0;
  duration = Number.NaN;
  paused = true;
  ended = false;
  plays = 0;

  constructor(readonly src: string) {
    super();
  }

  play(): Promise<void> {
    this.plays += 1;
    this.paused = false;
    return Promise.resolve();
  }

  pause(): void {
    this.paused = true;
  }

  removeAttribute(): void {}

  load(): void {}

  metadata(duration: number): void {
    this.duration = duration;
    this.dispatchEvent(new Event("loadedmetadata"));
  }

  advanceTo(seconds: number): void {
    this.currentTime = seconds;
    this.dispatchEvent(new Event("timeupdate"));
  }

  end(): void {
    this.paused = true;
    this.ended = true;
    this.dispatchEvent(new Event("ended"));
  }
}

let server: SeededServer;
let backend: typeof Backend;
let engine: typeof Engine;
let fanStatus: typeof Support;
let songAudio: typeof SongAudio;

function song(id: string, artistID: string, previewURL = ""): PlayerItem {
  return {
    id,
    title: id,
    artist: artistID,
    artistID,
    songURL: `full/${id}`,
    previewURL,
    coverURL: "",
  };
}

const supported = song("supported", "star", "preview/supported");
const other = song("other", "stranger", "preview/other");
const noPreview = song("no-preview", "stranger");

function newPlayer() {
  const audios: StandInAudio[] = [];
  const streams: [string, number][] = [];
  const player = new engine.AudioPlayerService({
    signedInUid: () => backend.auth.currentUser?.uid ?? null,
    isFanOf: fanStatus.isFanOf,
    fullSongAddress: songAudio.fullSongAddress,
    reportStream: (item, seconds) => streams.push([item.id, seconds]),
    createAudio: (src) => {
      const audio = new StandInAudio(src);
      audios.push(audio);
      return audio as unknown as HTMLAudioElement;
    },
  });
  const last = () => audios[audios.length - 1] as StandInAudio;
  return { player, audios, streams, last };
}

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    const uid = operator.addUser(kFanEmail, kPassword);
    operator.setDoc(`users/${uid}/fan_of/star`, { artistID: "star" });
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  backend = await import("../backend");
  engine = await import("./AudioPlayerService");
  fanStatus = await import("../services/support");
  songAudio = await import("../services/songAudio");
  vi.spyOn(console, "log").mockImplementation(() => undefined);
});

afterAll(async () => {
  await server.stop();
});

afterEach(async () => {
  await signOut(backend.auth);
});

describe("the player engine", () => {
  it("plays the full song to a fan and the preview to anyone else", async () => {
    await signInWithEmailAndPassword(backend.auth, kFanEmail, kPassword);
    const { player, last } = newPlayer();
    await player.playSong(supported);
    expect(last().src).toBe("full/supported");
    expect(player.getState()).toMatchObject({ isFan: true, isPlaying: true });
    await player.playSong(other);
    expect(last().src).toBe("preview/other");
    expect(player.getState()).toMatchObject({ isFan: false, isPlaying: true });
  });

  it("gives a signed-out listener the preview even of a supported artist", async () => {
    const { player, last } = newPlayer();
    await player.playSong(supported);
    expect(last().src).toBe("preview/supported");
  });

  it("cuts a full recording at 20 s for a non-fan, refuses to resume, and resumes after a seek back", async () => {
    const { player, last } = newPlayer();
    await player.playSong(noPreview);
    const audio = last();
    audio.metadata(180);
    audio.advanceTo(19.8);
    expect(player.getState().isPlaying).toBe(true);
    audio.advanceTo(20.1);
    expect(audio.paused).toBe(true);
    expect(player.getState().isPlaying).toBe(false);

    player.togglePlay();
    expect(audio.plays).toBe(1);
    player.seekTo(120);
    expect(audio.currentTime).toBe(20);

    player.seekTo(10);
    player.togglePlay();
    await Promise.resolve();
    expect(audio.plays).toBe(2);
    expect(player.getState().isPlaying).toBe(true);
  });

  it("reports a fan's start once, in the window, and not for a jump over it", async () => {
    await signInWithEmailAndPassword(backend.auth, kFanEmail, kPassword);
    const { player, streams, last } = newPlayer();
    await player.playSong(supported);
    last().advanceTo(10);
    player.seekTo(40);
    last().advanceTo(40.2);
    expect(streams).toEqual([]);

    await player.playSong(supported);
    for (const at of [29.9, 30.4, 31, 33, 36]) last().advanceTo(at);
    expect(streams).toEqual([["supported", 30]]);

    // Starting the same song again may report again.
    await player.playSong(supported);
    last().advanceTo(32.7);
    expect(streams).toEqual([
      ["supported", 30],
      ["supported", 32],
    ]);
  });

  it("never reports an exclusive song, which is kept outside the charts", async () => {
    await signInWithEmailAndPassword(backend.auth, kFanEmail, kPassword);
    const { player, streams, last } = newPlayer();
    await player.playSong({ ...supported, isExclusive: true });
    expect(last().src).toBe("full/supported");
    for (const at of [29.9, 30.4, 33]) last().advanceTo(at);
    expect(streams).toEqual([]);
  });

  it("lets the newest start win when starts overlap", async () => {
    const { player, audios } = newPlayer();
    const first = player.playSong(other);
    const second = player.playSong(noPreview);
    await Promise.all([first, second]);
    expect(audios.map((audio) => [audio.src, audio.plays])).toEqual([["full/no-preview", 1]]);
    expect(player.getState().currentSong?.id).toBe("no-preview");
  });

  it("goes on through the queue at the end of a preview and stops at the queue's end", async () => {
    const { player, audios, last } = newPlayer();
    const queue = [other, noPreview];
    await player.playSong(other, queue);
    last().metadata(20);
    last().advanceTo(20);
    last().end();
    await vi.waitFor(() => expect(audios).toHaveLength(2));
    await vi.waitFor(() => expect(player.getState().isPlaying).toBe(true));
    expect(player.getState()).toMatchObject({ position: 1, currentTime: 0 });
    expect(audios[0]?.paused).toBe(true);

    last().end();
    expect(player.getState().isPlaying).toBe(false);
    expect(audios).toHaveLength(2);
  });

  it("skips within the queue, and not at all without one", async () => {
    const { player } = newPlayer();
    await player.playSong(noPreview);
    player.skipNext();
    player.skipPrevious();
    expect(player.getState().currentSong?.id).toBe("no-preview");

    await player.playSong(supported, [other, noPreview]);
    expect(player.getState().position).toBe(-1);
    player.skipNext();
    expect(player.getState().currentSong?.id).toBe("other");
    player.skipNext();
    expect(player.getState().currentSong?.id).toBe("no-preview");
    player.skipNext();
    expect(player.getState().currentSong?.id).toBe("no-preview");
    player.skipPrevious();
    expect(player.getState().currentSong?.id).toBe("other");
  });
});
