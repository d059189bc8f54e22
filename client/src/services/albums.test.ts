import { createUserWithEmailAndPassword, Timestamp } from "@lyravine/sdk";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { recordCommits } from "../../test/commits";
import { testSongRecord } from "../../test/songRecords";
import { auth } from "../backend";

import { addSongToAlbum, createAlbum, newAlbumRecord, readAlbum, readOwnerAlbum } from "./albums";
import { createSong } from "./songs";

let artist = "";

async function uploadSong(): Promise<string> {
  const songID = crypto.randomUUID();
  const record = testSongRecord(songID, artist, {
    artist: "Tide",
    album: "Waves",
    featuredArtists: [],
  });
  await createSong(record);
  return songID;
}

async function newAlbum(): Promise<string> {
  const albumID = crypto.randomUUID();
  const input = { albumID, albumName: "Waves", artist: "Tide", genre: "Hip-Hop", coverURL: "c" };
  await createAlbum(newAlbumRecord({ ...input, owner: artist }));
  return albumID;
}

beforeAll(async () => {
  const email = `albums-${crypto.randomUUID()}@t.lv`;
  artist = (await createUserWithEmailAndPassword(auth, email, "albums-pass")).user.uid;
});

afterEach(() => {
  vi.restoreAllMocks();
});

describe("albums", () => {
  it("are created empty in both copies, the top-level copy first", async () => {
    const commits = recordCommits();
    const albumID = await newAlbum();
    expect(commits).toEqual([`set albums/${albumID}`, `set users/${artist}/albums/${albumID}`]);
    const expected = {
      id: albumID,
      albumID,
      albumName: "Waves",
      genre: "Hip-Hop",
      owner: artist,
      songs: [],
      date_created: expect.any(Timestamp),
    };
    expect(await readAlbum(albumID)).toMatchObject(expected);
    expect(await readOwnerAlbum(artist, albumID)).toMatchObject(expected);
  });

  it("grow by union in both copies, keeping the order added and each id once", async () => {
    const albumID = await newAlbum();
    const songs = [await uploadSong(), await uploadSong(), await uploadSong()];
    const commits = recordCommits();
    for (const songID of [...songs, songs[0] ?? ""]) await addSongToAlbum(artist, albumID, songID);
    expect(commits.slice(0, 2)).toEqual([
      `update albums/${albumID}`,
      `update users/${artist}/albums/${albumID}`,
    ]);
    expect((await readAlbum(albumID))?.songs).toEqual(songs);
    expect((await readOwnerAlbum(artist, albumID))?.songs).toEqual(songs);
  });

  it("read as null when the album does not exist", async () => {
    expect(await readAlbum("no-such-album")).toBeNull();
  });
});
