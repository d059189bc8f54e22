import {
  createUserWithEmailAndPassword,
  doc,
  type DocumentReference,
  getDoc,
  setDoc,
} from "@lyravine/sdk";
import { beforeAll, describe, expect, it } from "vitest";

import { testSongRecord } from "../../test/songRecords";
import { auth, db } from "../backend";

import { createAlbum, newAlbumRecord } from "./albums";
import { createSong } from "./songs";

let artist = "";

function song(songID: string) {
  return testSongRecord(songID, artist, { artist: "Mirror", title: "Twice" });
}

function album(albumID: string) {
  const fields = { albumID, albumName: "Pair", artist: "Mirror", genre: "Pop", coverURL: "c" };
  return newAlbumRecord({ ...fields, owner: artist });
}

beforeAll(async () => {
  const email = `mirror-${crypto.randomUUID()}@t.lv`;
  artist = (await createUserWithEmailAndPassword(auth, email, "mirror-pass")).user.uid;
});

interface MirroredCase {
  /** The top-level copy, written first. */
  first: (id: string) => DocumentReference;
  /** Puts an owner's copy in place, which the access rules then refuse to overwrite. */
  blockSecond: (id: string) => Promise<void>;
  create: (id: string) => Promise<void>;
}

describe("mirrored records", () => {
  it.each<[string, MirroredCase]>([
    [
      "a song",
      {
        first: (id) => doc(db, "songs", id),
        blockSecond: (id) => setDoc(doc(db, "users", artist, "songs", id), { ...song(id) }),
        create: (id) => createSong(song(id)),
      },
    ],
    [
      "an album",
      {
        first: (id) => doc(db, "albums", id),
        blockSecond: (id) => setDoc(doc(db, "users", artist, "albums", id), { ...album(id) }),
        create: (id) => createAlbum(album(id)),
      },
    ],
  ])("leave no first copy of %s when the second is refused", async (_, mirrored) => {
    const id = crypto.randomUUID();
    await mirrored.blockSecond(id);
    await expect(mirrored.create(id)).rejects.toMatchObject({ code: "permission-denied" });
    expect((await getDoc(mirrored.first(id))).exists()).toBe(false);
  });
});
