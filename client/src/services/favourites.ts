import { collection, deleteDoc, doc, getDocs } from "@lyravine/sdk";

import { db } from "../backend";
import type { FavouriteMark } from "../records/favourites";

/** The user's favourite song ids in the database's order (ascending document id). */
export async function readFavourites(uid: string): Promise<FavouriteMark[]> {
  const snapshot = await getDocs(collection(db, "users", uid, "favorite_songs"));
  return snapshot.docs.map((mark) => mark.id);
}

/** Deletes the mark only; the caller decides about the saver record and the library. */
export async function removeFavourite(uid: string, songID: string): Promise<void> {
  await deleteDoc(doc(db, "users", uid, "favorite_songs", songID));
}
