import {
  arrayRemove,
  collection,
  doc,
  type DocumentData,
  getDoc,
  getDocs,
  limit,
  onSnapshot,
  query,
  runTransaction,
  serverTimestamp,
  setDoc,
  Timestamp,
  type Unsubscribe,
  updateDoc,
  where,
  writeBatch,
} from "@lyravine/sdk";

import { db } from "../backend";
import type {
  FollowOrigin,
  FollowRecord,
  LinkField,
  NewUserRecord,
  SelfSupportRecord,
  UserRecord,
} from "../records/user";

const kNotificationKinds = 7;

export const kInvalidAffiliateCode = "Invalid affiliate code";
export const kAffiliateCodeDisabled = "Affiliate code disabled";
export const kCodeFullyUsed = "Code fully used";

function text(value: unknown): string {
  return typeof value === "string" ? value : "";
}

function flag(value: unknown, fallback = false): boolean {
  return typeof value === "boolean" ? value : fallback;
}

function texts(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((item) => typeof item === "string") : [];
}

function count(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}

/** Reads a stored record with the readers' defaults for missing or mistyped fields. */
export function userRecordOf(uid: string, data: DocumentData): UserRecord {
  const record: UserRecord = {
    uid: text(data["uid"]) || uid,
    email: text(data["email"]),
    name: text(data["name"]),
    username: text(data["username"]),
    isArtist: flag(data["isArtist"]),
    artistName: text(data["artistName"]),
    genre: text(data["genre"]),
    profileImageURL: text(data["profileImageURL"]),
    pushEnabled: flag(data["pushEnabled"]),
    allowsBookingRequests: flag(data["allowsBookingRequests"]),
    createdAt: data["createdAt"] instanceof Timestamp ? data["createdAt"] : null,
    affiliateCode: typeof data["affiliateCode"] === "string" ? data["affiliateCode"] : null,
    libraryID: text(data["libraryID"]),
    pinnedSongs: texts(data["pinnedSongs"]),
    likedPlaylists: texts(data["likedPlaylists"]),
    instagramName: text(data["instagramName"]),
    tiktokName: text(data["tiktokName"]),
    youtubeLink: text(data["youtubeLink"]),
    website: text(data["website"]),
    payPalLink: text(data["payPalLink"]),
    isVisibleInSearch: flag(data["isVisibleInSearch"], true),
    isGoldMember: flag(data["isGoldMember"]),
    isStripeOnboarded: flag(data["isStripeOnboarded"]),
    isHottestArtist: flag(data["isHottestArtist"]),
    genres: texts(data["genres"]),
    photoURL: text(data["photoURL"]),
    displayName: text(data["displayName"]),
    seenCounters: Array.from({ length: kNotificationKinds }, (_, t) => count(data[`tag${t}`])),
  };
  if (typeof data["stripeAccountId"] === "string") record.stripeAccountId = data["stripeAccountId"];
  if (typeof data["stripeCustomerId"] === "string") {
    record.stripeCustomerId = data["stripeCustomerId"];
  }
  return record;
}

/** `users/{uid}` now and after every change; null while the account has no record. */
export function listenToUser(
  uid: string,
  onChange: (user: UserRecord | null) => void,
  onError: (error: Error) => void,
): Unsubscribe {
  return onSnapshot(
    doc(db, "users", uid),
    (snapshot) => {
      const data = snapshot.data();
      onChange(data ? userRecordOf(uid, data) : null);
    },
    onError,
  );
}

/** One read of `users/{uid}`; null when the account never got a record. */
export async function readUser(uid: string): Promise<UserRecord | null> {
  const snapshot = await getDoc(doc(db, "users", uid));
  const data = snapshot.data();
  return data ? userRecordOf(uid, data) : null;
}

/** What registration asks for; the record follows from it. */
export interface NewUserInput {
  uid: string;
  email: string;
  name: string;
  username: string;
  isArtist: boolean;
  artistName: string;
  genre: string;
  /** Upper case as typed, or null without a code. */
  affiliateCode: string | null;
}

/**
 * The record registration writes, stamped with the server's time; lower-cased companions use
 * the locale-free mapping.
 */
export function newUserRecord(input: NewUserInput): NewUserRecord {
  return {
    uid: input.uid,
    email: input.email,
    name: input.name,
    name_lower: input.name.toLowerCase(),
    username: input.username,
    username_lower: input.username.toLowerCase(),
    isArtist: input.isArtist,
    artistName: input.artistName,
    artistName_lower: input.artistName.toLowerCase(),
    genre: input.genre,
    pushEnabled: true,
    allowsBookingRequests: false,
    createdAt: serverTimestamp(),
    affiliateCode: input.affiliateCode,
  };
}

/** Registration writes the record whole, replacing anything there. */
export async function writeNewUserRecord(record: NewUserRecord): Promise<void> {
  await setDoc(doc(db, "users", record.uid), { ...record });
}

export async function writeSelfSupportRecord(uid: string): Promise<void> {
  const record: SelfSupportRecord = { artistID: uid, became_fan_at: Timestamp.now() };
  await setDoc(doc(db, "users", uid, "fan_of", uid), { ...record });
}

/**
 * Checks an affiliate code in a transaction that writes nothing; rejects with the text the
 * registration shows.
 */
export async function checkAffiliateCode(code: string): Promise<void> {
  // A typed code becomes a document id: one that could name another path is no code at all.
  if (code === "" || code === "." || code === ".." || code.includes("/")) {
    throw new Error(kInvalidAffiliateCode);
  }
  await runTransaction(db, async (transaction) => {
    const snapshot = await transaction.get(doc(db, "affiliateCodes", code));
    const data = snapshot.data();
    if (!data) throw new Error(kInvalidAffiliateCode);
    if (data["canBeUsed"] !== true) throw new Error(kAffiliateCodeDisabled);
    const uses = data["openAmountOfUses"];
    if (typeof uses !== "number" || uses <= 0) throw new Error(kCodeFullyUsed);
  });
}

function followingRef(follower: string, followed: string) {
  return doc(db, "users", follower, "following", followed);
}

function followerRef(follower: string, followed: string) {
  return doc(db, "users", followed, "followers", follower);
}

/**
 * Writes both follow documents in one commit. The artist profile writes `following` first with
 * the client's time; the live party writes `followers` first with the server's.
 */
export async function follow(
  follower: string,
  followed: string,
  origin: FollowOrigin,
): Promise<void> {
  const batch = writeBatch(db);
  if (origin === "profile") {
    const now = Timestamp.now();
    const following: FollowRecord = { uid: followed, followed_at: now };
    const followerSide: FollowRecord = { uid: follower, followed_at: now };
    batch.set(followingRef(follower, followed), { ...following });
    batch.set(followerRef(follower, followed), { ...followerSide });
  } else {
    const stamp: FollowRecord = { createdAt: serverTimestamp() };
    batch.set(followerRef(follower, followed), { ...stamp });
    batch.set(followingRef(follower, followed), { ...stamp });
  }
  await batch.commit();
}

/** Deletes both follow documents in one commit, `following` first, whatever they carry. */
export async function unfollow(follower: string, followed: string): Promise<void> {
  const batch = writeBatch(db);
  batch.delete(followingRef(follower, followed));
  batch.delete(followerRef(follower, followed));
  await batch.commit();
}

/** How many songs a profile pins at most; the access rules refuse a longer list. */
export const kMaxPinnedSongs = 3;

/** A pin refused because the profile already pins the most songs it may. */
export class PinLimitReached extends Error {
  constructor() {
    super(`at most ${kMaxPinnedSongs} songs can be pinned`);
    this.name = "PinLimitReached";
  }
}

/**
 * Appends the song to `pinnedSongs`, checking the limit against the stored list in the same
 * transaction, so two pins at once (a double click, a second window) never make one too many.
 * Answers the stored list; rejects with PinLimitReached when it is full.
 */
export async function pinSong(uid: string, songID: string): Promise<string[]> {
  const user = doc(db, "users", uid);
  return runTransaction(db, async (transaction) => {
    const pinned = texts((await transaction.get(user)).data()?.["pinnedSongs"]);
    if (pinned.includes(songID)) return pinned;
    if (pinned.length >= kMaxPinnedSongs) throw new PinLimitReached();
    const next = [...pinned, songID];
    transaction.update(user, { pinnedSongs: next });
    return next;
  });
}

/** Removes the song from `pinnedSongs` by removal. */
export async function unpinSong(uid: string, songID: string): Promise<void> {
  await updateDoc(doc(db, "users", uid), { pinnedSongs: arrayRemove(songID) });
}

/** Stores one link of the profile: a full address, or empty text to remove it. */
export async function writeLink(uid: string, field: LinkField, address: string): Promise<void> {
  await updateDoc(doc(db, "users", uid), { [field]: address });
}

/**
 * Whether the payout account is ready, from a read of its own: the service sets the account id
 * and the onboarding flag; a missing flag counts as not ready.
 */
export async function readPayoutReady(uid: string): Promise<boolean> {
  const user = await readUser(uid);
  return (user?.stripeAccountId ?? "") !== "" && user?.isStripeOnboarded === true;
}

/** The first user record whose `uid` field is `uid`, or null when there is none. */
export async function findUserRecord(uid: string): Promise<UserRecord | null> {
  const snapshot = await getDocs(query(collection(db, "users"), where("uid", "==", uid), limit(1)));
  const [first] = snapshot.docs;
  return first ? userRecordOf(first.id, first.data() ?? {}) : null;
}
