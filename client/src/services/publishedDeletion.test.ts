import {
  collection,
  deleteObject,
  doc,
  getCountFromServer,
  getDoc,
  ref,
  signInWithEmailAndPassword,
  signOut,
  Timestamp,
  uploadBytes,
  writeBatch,
} from "@lyravine/sdk";
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";

import { sendBlobBodiesAsBytes } from "../../test/blobBodies";
import { SeededServer } from "../../test/server";
import type * as Backend from "../backend";

import type * as PublishedDeletion from "./publishedDeletion";
import type * as Songs from "./songs";

const kArtistEmail = "album-artist@test.lyravine";
const kSaverEmail = "album-saver@test.lyravine";
const kLostLibraryEmail = "lost-library@test.lyravine";
const kPassword = "album-pass";
const kAlbum = "big-album";
// More songs than one commit can delete together with their copies and saver records.
const kSongIDs = Array.from({ length: 260 }, (_, n) => `album-song-${String(n).padStart(3, "0")}`);
// Listed by the album, but an earlier run already deleted them.
const kGoneSongIDs = ["gone-1", "gone-2"];

let server: SeededServer;
let backend: typeof Backend;
let deletion: typeof PublishedDeletion;
let songs: typeof Songs;
let artist = "";
let saver = "";
let lostLibrarySaver = "";

async function signInAs(email: string): Promise<void> {
  await signOut(backend.auth);
  await signInWithEmailAndPassword(backend.auth, email, kPassword);
}

async function commitAll(writes: ((batch: ReturnType<typeof writeBatch>) => void)[]) {
  for (let start = 0; start < writes.length; start += 200) {
    const batch = writeBatch(backend.db);
    for (const write of writes.slice(start, start + 200)) write(batch);
    await batch.commit();
  }
}

/** The album's songs as the upload leaves them, in both copies, with the album's cover. */
async function publishAlbum(): Promise<void> {
  const { db } = backend;
  await signInAs(kArtistEmail);
  await commitAll(
    kSongIDs.map((songID) => (batch) => {
      const record = songs.newSongRecord({
        songID,
        artistID: artist,
        artist: "Big Band",
        title: songID,
        album: "Everything",
        albumID: kAlbum,
        genre: "Jazz",
        featured: false,
        featuredArtists: "",
        writtenBy: "Big Band",
        producedBy: "Big Band",
        samplesUsed: false,
        usedSamples: "",
        copyrightsDeclared: true,
        freeForAll: false,
        explicit: false,
        lyrics: null,
        songURL: "",
        previewURL: "",
        coverURL: "",
      });
      batch.set(doc(db, "songs", songID), { ...record });
      batch.set(doc(db, "users", artist, "songs", songID), { ...record });
    }),
  );
  sendBlobBodiesAsBytes();
  await uploadBytes(ref(backend.storage, `covers/${kAlbum}.jpg`), new Uint8Array([255, 216, 255]));
  await uploadBytes(ref(backend.storage, `songs/${kSongIDs[0]}.m4a`), new Uint8Array([1, 2, 3]));
  vi.restoreAllMocks();
}

/** Every song saved by one listener; the first also by one whose library is gone. */
async function saveEverySong(): Promise<void> {
  const { db } = backend;
  const saverRecord = (songID: string, uid: string) =>
    doc(db, "users", artist, "songs", songID, "saved_by", uid);
  await signInAs(kSaverEmail);
  await commitAll(
    kSongIDs.map((songID) => (batch) => {
      batch.set(saverRecord(songID, saver), { uid: saver, date_added: Timestamp.now() });
    }),
  );
  await signInAs(kLostLibraryEmail);
  const first = kSongIDs[0] as string;
  await commitAll([
    (batch) => {
      batch.set(saverRecord(first, lostLibrarySaver), {
        uid: lostLibrarySaver,
        date_added: Timestamp.now(),
      });
    },
  ]);
}

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    artist = operator.addUser(kArtistEmail, kPassword);
    saver = operator.addUser(kSaverEmail, kPassword);
    lostLibrarySaver = operator.addUser(kLostLibraryEmail, kPassword);
    operator.setDoc(`users/${artist}`, {
      uid: artist,
      name: "Big Band",
      pinnedSongs: [kSongIDs[5], "gone-1", "single"],
    });
    const album = { albumID: kAlbum, albumName: "Everything", owner: artist };
    // The ids of songs an earlier run already deleted are still listed.
    operator.setDoc(`albums/${kAlbum}`, { ...album, songs: [...kSongIDs, ...kGoneSongIDs] });
    operator.setDoc(`users/${artist}/albums/${kAlbum}`, {
      ...album,
      songs: [...kGoneSongIDs, ...kSongIDs],
    });
    operator.setDoc(`users/${saver}`, { uid: saver, libraryID: "saver-library" });
    operator.setDoc("libraries/saver-library", { songs: [...kSongIDs, "kept"], owner: saver });
    // This saver's library was deleted with nothing else.
    operator.setDoc(`users/${lostLibrarySaver}`, { uid: lostLibrarySaver, libraryID: "deleted" });
    operator.setDoc(`users/${artist}/albums/${kAlbum}/songs/a`, { note: "under the copy" });
    operator.setDoc(`users/${artist}/albums/${kAlbum}/songs/b`, { note: "under the copy" });
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  backend = await import("../backend");
  songs = await import("./songs");
  deletion = await import("./publishedDeletion");
  await publishAlbum();
  await saveEverySong();
  await signInAs(kArtistEmail);
}, 120000);

afterAll(async () => {
  await server.stop();
});

async function countOf(...path: string[]): Promise<number> {
  return (await getCountFromServer(collection(backend.db, ...path))).data().count;
}

describe("deleting an album larger than one commit", () => {
  it("removes every song and trace and drops the album's copies in the last commit", async () => {
    const { db } = backend;
    const commits: string[][] = [];
    const send = globalThis.fetch;
    vi.spyOn(globalThis, "fetch").mockImplementation((input, init) => {
      if (String(input).endsWith("/v1/commit") && typeof init?.body === "string") {
        const { writes } = JSON.parse(init.body) as { writes: { delete?: string }[] };
        commits.push(writes.map((write) => write.delete ?? ""));
      }
      return send(input, init);
    });
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);

    await deletion.deletePublishedAlbum(artist, kAlbum);

    const warned = warn.mock.calls.map((call) => call[1]);
    vi.restoreAllMocks();
    const albumCopies = [`albums/${kAlbum}`, `users/${artist}/albums/${kAlbum}`];
    const last = commits.at(-1) ?? [];
    expect(commits.length).toBeGreaterThan(1);
    expect(albumCopies.every((copy) => last.includes(copy))).toBe(true);
    expect(
      commits
        .slice(0, -1)
        .flat()
        .filter((path) => albumCopies.includes(path)),
    ).toEqual([]);
    // The saver whose library is gone is skipped with a note, not a failure.
    expect(warned).toEqual(["libraries/deleted"]);
    expect((await getDoc(doc(db, "users", artist, "albums", kAlbum))).exists()).toBe(false);
    expect(await countOf("users", artist, "songs")).toBe(0);
    expect(await countOf("users", artist, "albums", kAlbum, "songs")).toBe(0);
    const savers = await Promise.all(
      kSongIDs.map((songID) => countOf("users", artist, "songs", songID, "saved_by")),
    );
    expect(savers.every((count) => count === 0)).toBe(true);
    expect((await getDoc(doc(db, "users", artist))).data()?.["pinnedSongs"]).toEqual(["single"]);
    for (const path of [`covers/${kAlbum}.jpg`, `songs/${kSongIDs[0]}.m4a`]) {
      await expect(deleteObject(ref(backend.storage, path))).rejects.toMatchObject({
        code: "not-found",
      });
    }
    await signInAs(kSaverEmail);
    expect((await getDoc(doc(db, "libraries", "saver-library"))).data()?.["songs"]).toEqual([
      "kept",
    ]);
    await signInAs(kArtistEmail);
  });

  it("finds nothing left to do when run again", async () => {
    await expect(deletion.deletePublishedAlbum(artist, kAlbum)).resolves.toBeUndefined();
    await expect(
      deletion.deletePublishedSong(artist, kSongIDs[1] as string),
    ).resolves.toBeUndefined();
  });
});
