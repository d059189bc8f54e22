import {
  arrayRemove,
  arrayUnion,
  collection,
  deleteDoc,
  doc,
  getCountFromServer,
  getDoc,
  getDocs,
  limit,
  query,
  setDoc,
  updateDoc,
} from "@lyravine/sdk";

import { db } from "../backend";
import {
  type BroadcastRecord,
  broadcastRecordOf,
  newBroadcastRecord,
  newestFirst,
  reactionOf,
  type ReactionType,
} from "../records/broadcast";

import { readUser } from "./users";

/** A person whose broadcasts the viewer may read, as the broadcasts view shows them. */
export interface BroadcastAuthor {
  uid: string;
  name: string;
  profileImageURL: string;
  songs: number;
  fans: number;
}

function broadcastsOf(uid: string) {
  return collection(db, "users", uid, "broadcasts");
}

async function countOf(uid: string, list: "songs" | "fans"): Promise<number> {
  return (await getCountFromServer(collection(db, "users", uid, list))).data().count;
}

/** The author's card, or null for a user without a record, or one with nothing to read. */
async function authorOf(uid: string, viewer: string): Promise<BroadcastAuthor | null> {
  const user = await readUser(uid);
  if (!user) return null;
  if (uid !== viewer) {
    const one = await getDocs(query(broadcastsOf(uid), limit(1)));
    if (one.empty) return null;
  }
  const [songs, fans] = await Promise.all([countOf(uid, "songs"), countOf(uid, "fans")]);
  return { uid, name: user.name, profileImageURL: user.profileImageURL, songs, fans };
}

/**
 * The viewer first, then the people the viewer supports that have broadcast anything, in the
 * order their support records are read; nothing for a viewer without a record.
 */
export async function readBroadcastAuthors(viewer: string): Promise<BroadcastAuthor[]> {
  if (!(await readUser(viewer))) return [];
  const supported = await getDocs(collection(db, "users", viewer, "fan_of"));
  const ids = [viewer, ...supported.docs.map((entry) => entry.id).filter((id) => id !== viewer)];
  const authors = await Promise.all(ids.map((id) => authorOf(id, viewer)));
  return authors.filter((author) => author !== null);
}

/**
 * All of the author's broadcasts, newest first. Sorted here rather than by the service, which
 * would leave out a broadcast without a date.
 */
export async function readBroadcasts(author: string): Promise<BroadcastRecord[]> {
  const snapshot = await getDocs(broadcastsOf(author));
  return newestFirst(snapshot.docs.map((entry) => broadcastRecordOf(entry.id, entry.data() ?? {})));
}

/** Posts `text` exactly as typed. */
export async function postBroadcast(author: string, text: string): Promise<void> {
  const record = newBroadcastRecord(crypto.randomUUID(), author, text);
  await setDoc(doc(broadcastsOf(author), record.broadcastID), { ...record });
}

export async function deleteBroadcast(author: string, broadcastID: string): Promise<void> {
  await deleteDoc(doc(broadcastsOf(author), broadcastID));
}

/**
 * Reacts with `type` as `viewer`: the same type again takes the reaction back, another type
 * moves it in one update, so the viewer never holds two reactions at once. Decided on a fresh
 * read of the broadcast.
 */
export async function react(
  author: string,
  broadcastID: string,
  viewer: string,
  type: ReactionType,
): Promise<void> {
  const ref = doc(broadcastsOf(author), broadcastID);
  const held = reactionOf(broadcastRecordOf(broadcastID, (await getDoc(ref)).data() ?? {}), viewer);
  if (held !== null && held !== type) {
    await updateDoc(ref, { [held]: arrayRemove(viewer), [type]: arrayUnion(viewer) });
  } else {
    await updateDoc(ref, { [type]: held === type ? arrayRemove(viewer) : arrayUnion(viewer) });
  }
}
