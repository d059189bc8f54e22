import { createUserWithEmailAndPassword, doc, getDoc, Timestamp } from "@lyravine/sdk";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { recordCommits } from "../../test/commits";
import { auth, db } from "../backend";

import { createSong, type NewSongInput, newSongRecord, readSong, readSongs } from "./songs";

let artist = "";

function input(songID: string, overrides: Partial<NewSongInput> = {}): NewSongInput {
  return {
    songID,
    artistID: artist,
    artist: "ÄNNA Bell",
    title: "Night ISLAND",
    album: "",
    genre: "R&B",
    featured: false,
    featuredArtists: "",
    writtenBy: "Anna",
    producedBy: "Ben",
    samplesUsed: false,
    usedSamples: "",
    copyrightsDeclared: true,
    freeForAll: false,
    explicit: false,
    lyrics: null,
    songURL: "https://files.test/a",
    previewURL: "https://files.test/p",
    coverURL: "https://files.test/c",
    ...overrides,
  };
}

beforeAll(async () => {
  const email = `songs-${crypto.randomUUID()}@t.lv`;
  artist = (await createUserWithEmailAndPassword(auth, email, "songs-pass")).user.uid;
});

afterEach(() => {
  vi.restoreAllMocks();
});

describe("newSongRecord", () => {
  it.each([
    ["switch off", null, undefined],
    ["blank text", "  \n ", undefined],
    ["text with margins", "\n  la la\nla  ", "la la\nla"],
  ])("stores lyrics only when there are some (%s)", (_, lyrics, stored) => {
    const record = newSongRecord(input("s", { lyrics }));
    expect(record.lyrics).toBe(stored);
    expect("lyrics" in record).toBe(stored !== undefined);
  });

  it("marks album songs and leaves singles without an album id", () => {
    const single = newSongRecord(input("s"));
    const albumSong = newSongRecord(input("s", { albumID: "al", album: "Tides" }));
    expect(single.isInAlbum).toBe(false);
    expect(single).not.toHaveProperty("albumID");
    expect(albumSong).toMatchObject({ isInAlbum: true, albumID: "al", album: "Tides" });
  });
});

describe("createSong", () => {
  it("writes both copies whole, the top-level copy first, with the lower-cased keys", async () => {
    const songID = crypto.randomUUID();
    const commits = recordCommits();
    const record = newSongRecord(input(songID, { lyrics: " words " }));
    expect(record).not.toHaveProperty("preRelease");
    await createSong(record);
    expect(commits).toEqual([`set songs/${songID}`, `set users/${artist}/songs/${songID}`]);
    const top = (await getDoc(doc(db, "songs", songID))).data();
    const own = (await getDoc(doc(db, "users", artist, "songs", songID))).data();
    const expected = {
      songID,
      artistID: artist,
      title_lower: "night island",
      artist_lower: "änna bell",
      genre_lower: "r&b",
      isInAlbum: false,
      lyrics: "words",
      streams: 0,
      date_added: expect.any(Timestamp),
      chartMetrics: {
        weeklyScore: 0,
        weeklyStreams: 0,
        weeklySaves: 0,
        weeklyPlaylistAdds: 0,
        weeklyShares: 0,
        weeklyByCountry: {},
      },
    };
    expect(top).toMatchObject(expected);
    expect(own).toMatchObject(expected);
    // The service, not the client, gives both copies `preRelease: false`.
    await vi.waitFor(
      async () => {
        for (const copy of [doc(db, "songs", songID), doc(db, "users", artist, "songs", songID)]) {
          expect((await getDoc(copy)).data()?.["preRelease"]).toBe(false);
        }
      },
      { timeout: 5000 },
    );
  });
});

describe("reading songs", () => {
  it("resolves ids in their order, skipping songs that no longer exist", async () => {
    const [a, b] = [crypto.randomUUID(), crypto.randomUUID()];
    await createSong(newSongRecord(input(a, { title: "First" })));
    await createSong(newSongRecord(input(b, { title: "Second" })));
    const songs = await readSongs([b, "gone", a]);
    expect(songs.map((song) => [song.id, song.title])).toEqual([
      [b, "Second"],
      [a, "First"],
    ]);
    expect(await readSong("gone")).toBeNull();
  });
});
