import { createUserWithEmailAndPassword, doc, getDoc, setDoc } from "@lyravine/sdk";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { recordCommits } from "../../test/commits";
import { testSongRecord } from "../../test/songRecords";
import { auth, db } from "../backend";

import { deleteSaverRecord, writeSaverRecord } from "./backReferences";
import { readFavourites, removeFavourite } from "./favourites";
import { deletionCommits } from "./orderedCommits";
import {
  addSongToPlaylist,
  createPlaylist,
  movedSongs,
  readOwnPlaylists,
  readPlaylist,
  readSharedPlaylists,
} from "./playlists";
import { createSong } from "./songs";

const kPassword = "playlist-pass";
let artist = "";
let listener = "";
let songID = "";
let raceSongID = "";

async function signUp(name: string): Promise<string> {
  const email = `${name}-${crypto.randomUUID()}@t.lv`;
  return (await createUserWithEmailAndPassword(auth, email, kPassword)).user.uid;
}

beforeAll(async () => {
  artist = await signUp("artist");
  songID = crypto.randomUUID();
  await createSong(testSongRecord(songID, artist, { artist: "Art", title: "Tune", genre: "Soul" }));
  raceSongID = crypto.randomUUID();
  await createSong(testSongRecord(raceSongID, artist, { artist: "Art", title: "Race" }));
  // Everything below is the listener's own doing.
  listener = await signUp("listener");
});

afterEach(() => {
  vi.restoreAllMocks();
});

function playlistAddRecord() {
  return getDoc(doc(db, "users", artist, "songs", songID, "playlists_from", listener));
}

describe("playlists", () => {
  it.each([
    [
      "playlists-view",
      (uid: string) => ({ owner: uid, isShared: false, isPublic: false }),
      (uid: string) => ({ ownerUID: uid, members: [uid], isShared: false, isPublic: false }),
    ],
    [
      "selector",
      (uid: string) => ({ owner: uid, songs: [] }),
      (uid: string) => ({ owner: uid, ownerUID: uid, members: [uid], isShared: false }),
    ],
  ] as const)("from the %s write the owner's copy first", async (origin, own, top) => {
    const commits = recordCommits();
    const id = await createPlaylist(listener, " Road trip ", origin);
    expect(commits).toEqual([`set users/${listener}/playlists/${id}`, `set playlists/${id}`]);
    const ownCopy = (await getDoc(doc(db, "users", listener, "playlists", id))).data();
    const topCopy = (await getDoc(doc(db, "playlists", id))).data();
    expect(ownCopy).toMatchObject({ id, name: " Road trip ", ...own(listener) });
    expect(topCopy).toMatchObject({ id, name: " Road trip ", songs: [], ...top(listener) });
    expect(ownCopy).not.toHaveProperty(origin === "selector" ? "isPublic" : "songs");
  });

  it("take a song once, and the adder's record lists every playlist once", async () => {
    const first = await createPlaylist(listener, "One", "selector");
    const second = await createPlaylist(listener, "Two", "selector");
    const own = await readOwnPlaylists(listener);
    const pick = (id: string) => {
      const playlist = own.find((candidate) => candidate.id === id);
      if (!playlist) throw new Error(`playlist ${id} not listed`);
      return playlist;
    };
    const song = { id: songID, artistID: artist };
    const commits = recordCommits();
    await addSongToPlaylist(listener, pick(first), song);
    expect(commits).toEqual([
      `update users/${listener}/playlists/${first}`,
      `update playlists/${first}`,
      `set users/${artist}/songs/${songID}/playlists_from/${listener}`,
    ]);
    await addSongToPlaylist(listener, pick(first), song);
    await addSongToPlaylist(listener, pick(second), song);
    expect((await readPlaylist(first))?.songs).toEqual([songID]);
    const ownFirst = (await readOwnPlaylists(listener)).find((p) => p.id === first);
    expect(ownFirst?.songs).toEqual([songID]);
    expect((await playlistAddRecord()).data()).toEqual({
      uid: listener,
      playlistID: [first, second],
    });
  });

  it("note both playlists in the adder's record when two additions run at once", async () => {
    const ids = await Promise.all([
      createPlaylist(listener, "Left", "selector"),
      createPlaylist(listener, "Right", "selector"),
    ]);
    const own = await readOwnPlaylists(listener);
    const picked = own.filter((playlist) => ids.includes(playlist.id));
    expect(picked).toHaveLength(2);
    await Promise.all(
      picked.map((playlist) =>
        addSongToPlaylist(listener, playlist, { id: raceSongID, artistID: artist }),
      ),
    );
    const record = await getDoc(
      doc(db, "users", artist, "songs", raceSongID, "playlists_from", listener),
    );
    expect([...(record.data()?.["playlistID"] as string[])].sort()).toEqual([...ids].sort());
    for (const id of ids) expect((await readPlaylist(id))?.songs).toEqual([raceSongID]);
  });

  it("shared with a member are listed for that member only once shared", async () => {
    const id = await createPlaylist(listener, "Ours", "playlists-view");
    expect((await readSharedPlaylists(listener)).map((p) => p.id)).not.toContain(id);
    await setDoc(doc(db, "playlists", id), { isShared: true }, { merge: true });
    expect((await readSharedPlaylists(listener)).map((p) => p.id)).toContain(id);
  });
});

describe("moving a song", () => {
  it.each([
    ["down onto a later song", "a", "c", ["b", "c", "a", "d"]],
    ["up onto an earlier song", "d", "b", ["a", "d", "b", "c"]],
    ["onto its neighbour", "b", "c", ["a", "c", "b", "d"]],
    ["onto itself", "b", "b", ["a", "b", "c", "d"]],
    ["that is gone", "x", "b", ["a", "b", "c", "d"]],
    ["onto a song that is gone", "a", "x", ["a", "b", "c", "d"]],
  ])("%s takes that song's place in the full list", (_, moved, target, expected) => {
    expect(movedSongs(["a", "b", "c", "d"], moved, target)).toEqual(expected);
  });
});

describe("deleting a playlist", () => {
  const copies = ["own", "top"];
  const numbered = (count: number) => Array.from({ length: count }, (_, at) => `s${at}`);

  it.each([
    ["no documents", 0, [2]],
    ["documents and copies filling one commit", 498, [500]],
    ["one document more than fits beside the copies", 499, [499, 2]],
    ["documents for several commits", 1234, [500, 500, 236]],
  ])("with %s stays within the write limit, the copies last", (_, count, sizes) => {
    const commits = deletionCommits(numbered(count), copies);
    expect(commits.map((commit) => commit.length)).toEqual(sizes);
    expect(commits.at(-1)?.slice(-2)).toEqual(copies);
    expect(commits.flat()).toEqual([...numbered(count), ...copies]);
  });
});

describe("saver records and favourites", () => {
  it("a saver record can be written twice and removed by its user", async () => {
    const song = { artistID: artist, songID };
    const ref = doc(db, "users", artist, "songs", songID, "saved_by", listener);
    await writeSaverRecord(song, listener);
    await writeSaverRecord(song, listener);
    expect((await getDoc(ref)).data()).toMatchObject({ uid: listener });
    await deleteSaverRecord(song, listener);
    expect((await getDoc(ref)).exists()).toBe(false);
  });

  it("favourites list in id order and removing one keeps the others", async () => {
    for (const id of ["c-song", "a-song", "b-song"]) {
      await setDoc(doc(db, "users", listener, "favorite_songs", id), {});
    }
    expect(await readFavourites(listener)).toEqual(["a-song", "b-song", "c-song"]);
    await removeFavourite(listener, "b-song");
    expect(await readFavourites(listener)).toEqual(["a-song", "c-song"]);
  });
});
