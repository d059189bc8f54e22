import {
  getDownloadURL,
  LyravineError,
  ref,
  signInWithEmailAndPassword,
  signOut,
  uploadBytes,
} from "@lyravine/sdk";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { sendBlobBodiesAsBytes } from "../../test/blobBodies";
import { SeededServer } from "../../test/server";
import type * as Backend from "../backend";

import type * as SongAudio from "./songAudio";

const kArtistEmail = "audio-artist@test.lyravine";
const kFanEmail = "audio-fan@test.lyravine";
const kStrangerEmail = "audio-stranger@test.lyravine";
const kPassword = "audio-pass";

let server: SeededServer;
let backend: typeof Backend;
let songAudio: typeof SongAudio;
let songURL: string;
const recording = new Uint8Array([82, 73, 70, 70, 1, 2, 3, 4]);

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    const artist = operator.addUser(kArtistEmail, kPassword);
    const fan = operator.addUser(kFanEmail, kPassword);
    operator.addUser(kStrangerEmail, kPassword);
    operator.setDoc(`users/${fan}/fan_of/${artist}`, { artistID: artist });
    operator.setDoc("songs/s1", { title: "Morning", artistID: artist });
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  backend = await import("../backend");
  songAudio = await import("./songAudio");
  await signInWithEmailAndPassword(backend.auth, kArtistEmail, kPassword);
  sendBlobBodiesAsBytes();
  const audio = ref(backend.storage, "songs/s1.m4a");
  await uploadBytes(audio, recording, { contentType: "audio/wav" });
  songURL = await getDownloadURL(audio);
  vi.restoreAllMocks();
  await signOut(backend.auth);
});

afterAll(async () => {
  await server.stop();
});

afterEach(async () => {
  await signOut(backend.auth);
});

describe("the full song's address", () => {
  // First in the file, so that no address is kept yet.
  it("is asked for once per listener and song while it is fresh", async () => {
    await signInWithEmailAndPassword(backend.auth, kFanEmail, kPassword);
    const fetches = vi.spyOn(globalThis, "fetch");
    const first = await songAudio.fullSongAddress(songURL);
    const again = await songAudio.fullSongAddress(songURL);
    expect(again).toBe(first);
    expect(fetches.mock.calls.filter(([url]) => String(url).includes("grant"))).toHaveLength(1);
    fetches.mockRestore();

    // Another listener on the same page gets no address granted to the first.
    await signOut(backend.auth);
    await signInWithEmailAndPassword(backend.auth, kStrangerEmail, kPassword);
    await expect(songAudio.fullSongAddress(songURL)).rejects.toBeInstanceOf(LyravineError);
  });

  it("is granted to a supporter, while the stored address is refused", async () => {
    await signInWithEmailAndPassword(backend.auth, kFanEmail, kPassword);
    const granted = await songAudio.fullSongAddress(songURL);
    expect(granted).toContain("?grant=");
    const played = await fetch(granted, { headers: { Range: "bytes=0-3" } });
    expect(played.status).toBe(206);
    expect(new Uint8Array(await played.arrayBuffer())).toEqual(recording.subarray(0, 4));
    expect((await fetch(songURL)).status).toBe(403);
  });

  it("is refused to a listener who supports someone else", async () => {
    await signInWithEmailAndPassword(backend.auth, kStrangerEmail, kPassword);
    const refusal = await songAudio.fullSongAddress(songURL).catch((error: unknown) => error);
    expect(refusal).toBeInstanceOf(LyravineError);
    expect((refusal as LyravineError).code).toBe("permission-denied");
  });

  it.each(["http://127.0.0.1:9/full.m4a", "full/recording", ""])(
    "leaves %j, which is no object of the service, as it is",
    async (address) => {
      expect(await songAudio.fullSongAddress(address)).toBe(address);
    },
  );
});
