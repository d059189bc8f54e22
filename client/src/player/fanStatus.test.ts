import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { deleteDoc, doc, signInWithEmailAndPassword, signOut } from "@lyravine/sdk";
import { type RunningServer, startServer } from "@lyravine/test-support";
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { WebSocket } from "ws";

import { Operator } from "../../test/server";
import type * as Backend from "../backend";
import type * as Support from "../services/support";

import type * as Engine from "./AudioPlayerService";
import type { PlayerItem } from "./types";

const kFanEmail = "live-fan@test.lyravine";
const kPassword = "live-pass";

/** The audio element as far as a song start uses it; jsdom cannot play audio. */
class StandInAudio extends EventTarget {
  play(): Promise<void> {
    return Promise.resolve();
  }

  pause(): void {}

  removeAttribute(): void {}

  load(): void {}
}

function song(artistID: string): PlayerItem {
  return {
    id: `song-of-${artistID}`,
    title: artistID,
    artist: artistID,
    artistID,
    songURL: `full/${artistID}`,
    previewURL: `preview/${artistID}`,
    coverURL: "",
  };
}

let dataDir: string;
let operator: Operator;
let server: RunningServer;
let backend: typeof Backend;
let support: typeof Support;
let engine: typeof Engine;
let fanUid: string;
/** The document reads the page sent, as request paths. */
const reads: string[] = [];

beforeAll(async () => {
  dataDir = mkdtempSync(join(tmpdir(), "lyravine-client-live-support-"));
  operator = new Operator(dataDir);
  fanUid = operator.addUser(kFanEmail, kPassword);
  operator.setDoc(`users/${fanUid}/fan_of/star`, { tier: "fan" });
  server = await startServer({ dataDir });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  // jsdom's WebSocket cannot fire its events in this runtime; the page's connection takes Node's.
  vi.stubGlobal("WebSocket", WebSocket);
  backend = await import("../backend");
  support = await import("../services/support");
  engine = await import("./AudioPlayerService");
  vi.spyOn(console, "log").mockImplementation(() => undefined);
  const original = globalThis.fetch;
  vi.spyOn(globalThis, "fetch").mockImplementation((input, init) => {
    const path = new URL(String(input)).pathname;
    if (path.startsWith("/v1/documents/") || path === "/v1/batchGet") reads.push(path);
    return original(input, init);
  });
});

afterAll(async () => {
  await server.stop();
  rmSync(dataDir, { recursive: true, force: true });
});

function newPlayer() {
  const sources: string[] = [];
  const player = new engine.AudioPlayerService({
    signedInUid: () => backend.auth.currentUser?.uid ?? null,
    isFanOf: support.isFanOf,
    fullSongAddress: (songURL) => Promise.resolve(songURL),
    reportStream: () => undefined,
    createAudio: (src) => {
      sources.push(src);
      return new StandInAudio() as unknown as HTMLAudioElement;
    },
  });
  /** Starts the artist's song; answers what it played and how many reads the start sent. */
  async function start(artistID: string): Promise<{ src?: string; reads: number }> {
    const before = reads.length;
    await player.playSong(song(artistID));
    return { src: sources[sources.length - 1], reads: reads.length - before };
  }
  return { start };
}

/** Resolves once the fan status of `artistID` comes from the live listener, without a read. */
async function listenerAnswers(artistID: string, isFan: boolean): Promise<void> {
  await vi.waitFor(
    async () => {
      const before = reads.length;
      expect(await support.isFanOf(fanUid, artistID)).toBe(isFan);
      expect(reads.length).toBe(before);
    },
    { timeout: 15000, interval: 100 },
  );
}

describe("the player's fan status", () => {
  it("follows the signed-in user's support records live, and reads them without a listener", async () => {
    await signInWithEmailAndPassword(backend.auth, kFanEmail, kPassword);
    const { start } = newPlayer();
    // Nothing followed yet: the start reads the record.
    expect(await start("star")).toEqual({ src: "full/star", reads: 1 });

    const stop = support.followSignedInSupport();
    try {
      await listenerAnswers("star", true);
      expect(await start("star")).toEqual({ src: "full/star", reads: 0 });
      expect(await start("stranger")).toEqual({ src: "preview/stranger", reads: 0 });

      // The fan's record goes (as account deletion removes it): the next start plays the preview.
      await deleteDoc(doc(backend.db, "users", fanUid, "fan_of", "star"));
      await listenerAnswers("star", false);
      expect(await start("star")).toEqual({ src: "preview/star", reads: 0 });

      // The operator adds a record while the service is down; the listener listens again.
      const port = server.port;
      await server.stop();
      operator.setDoc(`users/${fanUid}/fan_of/stranger`, { tier: "premium" });
      server = await startServer({ dataDir, listen: `127.0.0.1:${port}` });
      await listenerAnswers("stranger", true);
      expect(await start("stranger")).toEqual({ src: "full/stranger", reads: 0 });

      // Signed out, nothing is followed: the fan status is read again.
      await signOut(backend.auth);
      await vi.waitFor(async () => {
        const before = reads.length;
        await support.isFanOf(fanUid, "stranger");
        expect(reads.length).toBe(before + 1);
      });
    } finally {
      stop();
    }
  });
});
