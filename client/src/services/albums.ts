import {
  arrayUnion,
  collection,
  doc,
  type DocumentData,
  getDoc,
  getDocs,
  serverTimestamp,
  writeBatch,
} from "@lyravine/sdk";

import { db } from "../backend";
import type { AlbumRecord, NewAlbumRecord } from "../records/album";
import { stampField, textField, textsField } from "../records/fieldReaders";

import { uploadResumable } from "./storage";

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

/** Uploads the album's cover with progress in percent; answers its download address. */
export function uploadAlbumCover(
  albumID: string,
  cover: Blob,
  onProgress: (percent: number) => void,
): Promise<string> {
  return uploadResumable(cover, albumCoverPath(albumID), onProgress);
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

function albumCopies(owner: string, albumID: string) {
  return [doc(db, "albums", albumID), doc(db, "users", owner, "albums", albumID)] as const;
}

/**
 * Writes both copies whole in one commit, the top-level copy first, then the owner's: a refused
 * copy leaves neither behind.
 */
export async function createAlbum(record: NewAlbumRecord): Promise<void> {
  const batch = writeBatch(db);
  for (const copy of albumCopies(record.owner, record.albumID)) batch.set(copy, { ...record });
  await batch.commit();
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

/** Appends a song by union to both copies in one commit: the top-level copy first. */
export async function addSongToAlbum(
  owner: string,
  albumID: string,
  songID: string,
): Promise<void> {
  const batch = writeBatch(db);
  for (const copy of albumCopies(owner, albumID)) batch.update(copy, { songs: arrayUnion(songID) });
  await batch.commit();
}

/** Every album of the owner's copies `users/{owner}/albums`, in the order read. */
export async function readOwnerAlbums(owner: string): Promise<AlbumRecord[]> {
  const snapshot = await getDocs(collection(db, "users", owner, "albums"));
  return snapshot.docs.map((entry) => albumOf(entry.id, entry.data() ?? {}));
}
