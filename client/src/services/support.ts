import { doc, getDoc } from "@lyravine/sdk";

import { db } from "../backend";

/**
 * Whether `uid` supports `artistID`: one read of `users/{uid}/fan_of/{artistID}`. Artists hold
 * such a record for themselves, so they hear their own songs in full.
 */
export async function isFanOf(uid: string, artistID: string): Promise<boolean> {
  const snapshot = await getDoc(doc(db, "users", uid, "fan_of", artistID));
  return snapshot.exists();
}
