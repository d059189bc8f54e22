import { collection, doc, getDocs, writeBatch } from "@lyravine/sdk";

import { db } from "../backend";
import type { FavouriteMark } from "../records/favourites";

import { saverRecordOf } from "./backReferences";

/** The user's favourite song ids in the database's order (ascending document id). */
export async function readFavourites(uid: string): Promise<FavouriteMark[]> {
  const snapshot = await getDocs(collection(db, "users", uid, "favorite_songs"));
  return snapshot.docs.map((mark) => mark.id);
}

/**
 * Deletes the favourite mark and, when the song's artist is known, the user's saver record of
 * the song, in one commit. The song stays in the user's library.
 */
export async function removeFavourite(
  uid: string,
  songID: string,
  artistID?: string,
): Promise<void> {
  const batch = writeBatch(db);
  batch.delete(doc(db, "users", uid, "favorite_songs", songID));
  if (artistID) batch.delete(saverRecordOf({ artistID, songID }, uid));
  await batch.commit();
}
