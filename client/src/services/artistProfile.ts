import { collection, doc, getCountFromServer, getDoc, query, where } from "@lyravine/sdk";

import { db } from "../backend";

/** How many premium supporters the artist has: the members of the artist's Inner Circle. */
export async function countPremiumMembers(artist: string): Promise<number> {
  const premium = query(collection(db, "users", artist, "fans"), where("tier", "==", "premium"));
  return (await getCountFromServer(premium)).data().count;
}

/** Whether `viewer` follows `owner`: one read of the viewer's follow record. */
export async function isFollowing(viewer: string, owner: string): Promise<boolean> {
  return (await getDoc(doc(db, "users", viewer, "following", owner))).exists();
}
