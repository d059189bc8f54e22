import { arrayUnion, deleteDoc, doc, setDoc, Timestamp, type Transaction } from "@lyravine/sdk";

import { db } from "../backend";
import type { PlaylistAddRecord, SaverRecord, SongRef } from "../records/backReferences";

function backReference(song: SongRef, kind: "saved_by" | "playlists_from", uid: string) {
  return doc(db, "users", song.artistID, "songs", song.songID, kind, uid);
}

/** Where `uid`'s saver record of the song lives. */
export function saverRecordOf(song: SongRef, uid: string) {
  return backReference(song, "saved_by", uid);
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
 * Reads within `transaction` whether `uid` already has a playlist-add record for the song and
 * answers the write that notes `playlistID` in it: a new record holding that playlist alone, or
 * a union into the existing one. The read guards the commit, so when two additions race for a
 * new record the loser retries and extends the winner's record instead of replacing it.
 */
export async function preparePlaylistAddRecord(
  transaction: Transaction,
  song: SongRef,
  uid: string,
  playlistID: string,
): Promise<() => void> {
  const ref = backReference(song, "playlists_from", uid);
  if ((await transaction.get(ref)).exists()) {
    return () => transaction.update(ref, { playlistID: arrayUnion(playlistID) });
  }
  const record: PlaylistAddRecord = { playlistID: [playlistID], uid };
  return () => transaction.set(ref, { ...record });
}
