import {
  arrayUnion,
  doc,
  getDoc,
  serverTimestamp,
  setDoc,
  updateDoc,
  type DocumentData,
} from "@lyravine/sdk";

import { db } from "../backend";
import type { AlbumRecord, NewAlbumRecord } from "../records/album";
import { stampField, textField, textsField } from "../records/fieldReaders";

export interface NewAlbumInput {
  albumID: string;
  albumName: string;
  artist: string;
  genre: string;
  coverURL: string;
  owner: string;
}

/** An album's cover object; its songs have none of their own. */
export function albumCoverPath(albumID: string): string {
  return `covers/${albumID}.jpg`;
}

/** The whole record the album upload writes: empty, stamped with the server's time. */
export function newAlbumRecord(input: NewAlbumInput): NewAlbumRecord {
  return {
    ...input,
    genre_lower: input.genre.toLowerCase(),
    songs: [],
    date_created: serverTimestamp(),
  };
}

export function albumOf(id: string, data: DocumentData): AlbumRecord {
  return {
    id,
    albumID: textField(data["albumID"]) || id,
    albumName: textField(data["albumName"]),
    artist: textField(data["artist"]),
    genre: textField(data["genre"]),
    coverURL: textField(data["coverURL"]),
    owner: textField(data["owner"]),
    songs: textsField(data["songs"]),
    date_created: stampField(data["date_created"]),
  };
}

/** Writes both copies whole: the top-level copy first, then the owner's. */
export async function createAlbum(record: NewAlbumRecord): Promise<void> {
  await setDoc(doc(db, "albums", record.albumID), { ...record });
  await setDoc(doc(db, "users", record.owner, "albums", record.albumID), { ...record });
}

/** The top-level copy, which the album-song upload reads; null when it does not exist. */
export async function readAlbum(albumID: string): Promise<AlbumRecord | null> {
  const data = (await getDoc(doc(db, "albums", albumID))).data();
  return data ? albumOf(albumID, data) : null;
}

/** The owner's copy, which the album page and the profiles read. */
export async function readOwnerAlbum(owner: string, albumID: string): Promise<AlbumRecord | null> {
  const data = (await getDoc(doc(db, "users", owner, "albums", albumID))).data();
  return data ? albumOf(albumID, data) : null;
}

/** Appends a song by union: the top-level copy first, then the owner's. */
export async function addSongToAlbum(
  owner: string,
  albumID: string,
  songID: string,
): Promise<void> {
  await updateDoc(doc(db, "albums", albumID), { songs: arrayUnion(songID) });
  await updateDoc(doc(db, "users", owner, "albums", albumID), { songs: arrayUnion(songID) });
}
