import {
  arrayUnion,
  deleteDoc,
  doc,
  getDoc,
  setDoc,
  Timestamp,
  type WriteBatch,
} from "@lyravine/sdk";

import { db } from "../backend";
import type { PlaylistAddRecord, SaverRecord, SongRef } from "../records/backReferences";

function backReference(song: SongRef, kind: "saved_by" | "playlists_from", uid: string) {
  return doc(db, "users", song.artistID, "songs", song.songID, kind, uid);
}

/** Marks `uid` as a saver of the song, stamped with this device's clock. */
export async function writeSaverRecord(song: SongRef, uid: string): Promise<void> {
  const record: SaverRecord = { uid, date_added: Timestamp.now() };
  await setDoc(backReference(song, "saved_by", uid), { ...record });
}

export async function deleteSaverRecord(song: SongRef, uid: string): Promise<void> {
  await deleteDoc(backReference(song, "saved_by", uid));
}

/**
 * Adds to `batch` the write that notes `uid` put the song into a playlist: a new record holds
 * that playlist alone, an existing one takes it by union. Reads first which of the two it is.
 */
export async function addPlaylistAddRecord(
  batch: WriteBatch,
  song: SongRef,
  uid: string,
  playlistID: string,
): Promise<void> {
  const ref = backReference(song, "playlists_from", uid);
  if ((await getDoc(ref)).exists()) {
    batch.update(ref, { playlistID: arrayUnion(playlistID) });
    return;
  }
  const record: PlaylistAddRecord = { playlistID: [playlistID], uid };
  batch.set(ref, { ...record });
}
