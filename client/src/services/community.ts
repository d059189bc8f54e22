import {
  collection,
  deleteDoc,
  doc,
  type Documents,
  getDoc,
  getDocs,
  runTransaction,
  setDoc,
  Timestamp,
} from "@lyravine/sdk";

import { db } from "../backend";
import {
  type CommunityProfile,
  communityProfileOf,
  type CommunityProfileRecord,
  type MatchRecord,
  type SwipeRecord,
} from "../records/communityProfile";

import { uploadFile } from "./storage";

function profileRef(documents: Documents, category: string, uid: string) {
  return doc(documents, "communities", category, "users", uid);
}

function swipeRef(documents: Documents, category: string, from: string, to: string) {
  return doc(documents, "communities", category, "users", from, "swipes", to);
}

/** The own profile in a category, or null when there is none. */
export async function readOwnProfile(
  category: string,
  uid: string,
): Promise<CommunityProfile | null> {
  const snapshot = await getDoc(profileRef(db, category, uid));
  const data = snapshot.data();
  return data ? communityProfileOf(uid, data) : null;
}

/** The ids of everyone the user already judged in the category, from one read. */
export async function readSwipedIds(category: string, uid: string): Promise<Set<string>> {
  const swipes = await getDocs(collection(db, "communities", category, "users", uid, "swipes"));
  return new Set(swipes.docs.map((swipe) => swipe.id));
}

/**
 * One visit's candidates: the whole category in the store's order, without the user's own
 * profile and anyone the user already judged there.
 */
export async function readCandidates(category: string, uid: string): Promise<CommunityProfile[]> {
  const [swiped, profiles] = await Promise.all([
    readSwipedIds(category, uid),
    getDocs(collection(db, "communities", category, "users")),
  ]);
  return profiles.docs
    .filter((profile) => profile.id !== uid && !swiped.has(profile.id))
    .map((profile) => communityProfileOf(profile.id, profile.data() ?? {}));
}

/** Deletes the own profile; swipes and matches in the category stay. */
export async function removeOwnProfile(category: string, uid: string): Promise<void> {
  await deleteDoc(profileRef(db, category, uid));
}

/** Uploads the profile picture, one object per user whatever its format; answers its address. */
export async function uploadCommunityPicture(uid: string, picture: Blob): Promise<string> {
  return uploadFile(picture, `community_profiles/${uid}.jpg`);
}

/** Overwrites the profile whole. */
export async function writeProfile(record: CommunityProfileRecord): Promise<void> {
  await setDoc(profileRef(db, record.communityRole, record.uid), { ...record });
}

/** One swipe: who judged whom, in which category, and the verdict. */
export interface Swipe {
  category: string;
  me: string;
  other: string;
  liked: boolean;
}

/**
 * Stores the swipe and, when it completes a mutual like, the four match records, in one
 * transaction that also reads the other user's swipe about this one: two users who like each
 * other at the same moment cannot both miss the match, because the second commit finds the
 * swipe it read changed and runs again. Answers whether a match arose. `documents` is the
 * page's connection unless a test speaks for several users at once.
 */
export async function recordSwipe(swipe: Swipe, documents: Documents = db): Promise<boolean> {
  const { category, me, other, liked } = swipe;
  return runTransaction(documents, async (transaction) => {
    const theirs = await transaction.get(swipeRef(documents, category, other, me));
    const mine: SwipeRecord = { liked };
    transaction.set(swipeRef(documents, category, me, other), { ...mine });
    const matched = liked && theirs.data()?.["liked"] === true;
    if (!matched) return false;
    const matchDate = Timestamp.now();
    const copy = (about: string): MatchRecord => ({ matchDate, uid: about, category });
    transaction.set(doc(documents, "communities", category, "users", me, "matches", other), {
      ...copy(other),
    });
    transaction.set(doc(documents, "communities", category, "users", other, "matches", me), {
      ...copy(me),
    });
    transaction.set(doc(documents, "users", me, "matches", other), { ...copy(other) });
    transaction.set(doc(documents, "users", other, "matches", me), { ...copy(me) });
    return true;
  });
}
