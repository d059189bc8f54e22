import { collection, doc, getCountFromServer, getDoc, getDocs, query, where } from "@lyravine/sdk";

import { db } from "../backend";
import type { AlbumRecord } from "../records/album";
import type { SongItem } from "../records/song";

import { albumOf } from "./albums";
import { songItemOf } from "./songs";

/** Every song of the owner's copies, in the order read. */
export async function readOwnerSongs(owner: string): Promise<SongItem[]> {
  const snapshot = await getDocs(collection(db, "users", owner, "songs"));
  return snapshot.docs.map((entry) => songItemOf(entry.id, entry.data() ?? {}));
}

/** Every album of the owner's copies, in the order read. */
export async function readOwnerAlbums(owner: string): Promise<AlbumRecord[]> {
  const snapshot = await getDocs(collection(db, "users", owner, "albums"));
  return snapshot.docs.map((entry) => albumOf(entry.id, entry.data() ?? {}));
}

/** How many premium supporters the artist has: the members of the artist's Inner Circle. */
export async function countPremiumMembers(artist: string): Promise<number> {
  const premium = query(collection(db, "users", artist, "fans"), where("tier", "==", "premium"));
  return (await getCountFromServer(premium)).data().count;
}

/** Whether `viewer` follows `owner`: one read of the viewer's follow record. */
export async function isFollowing(viewer: string, owner: string): Promise<boolean> {
  return (await getDoc(doc(db, "users", viewer, "following", owner))).exists();
}
