import { collection, doc, getDoc, onSnapshot } from "@lyravine/sdk";

import { db } from "../backend";
import { type SupportLevel, supportLevelOf } from "../records/support";

import { onSessionChange } from "./session";

function supportRecord(fan: string, artist: string) {
  return doc(db, "users", fan, "fan_of", artist);
}

/** How `fan` supports `artist` now: one read of `users/{fan}/fan_of/{artist}`. */
export async function readSupportLevel(fan: string, artist: string): Promise<SupportLevel> {
  const snapshot = await getDoc(supportRecord(fan, artist));
  return supportLevelOf(snapshot.data());
}

/**
 * Calls `onLevel` with how `fan` supports `artist`, at once and after every change of the
 * support record; a failed listen ends with `onError`. Answers the function that stops it.
 */
export function onSupportLevel(
  fan: string,
  artist: string,
  onLevel: (level: SupportLevel) => void,
  onError: (failure: Error) => void,
): () => void {
  return onSnapshot(
    supportRecord(fan, artist),
    (snapshot) => onLevel(supportLevelOf(snapshot.data())),
    onError,
  );
}

/** The artists the signed-in user supports, as their live listener last reported them. */
interface SupportedArtists {
  uid: string;
  /** Null until the first snapshot, and again after the listen failed. */
  artists: ReadonlySet<string> | null;
  stop: () => void;
}

let followed: SupportedArtists | null = null;

function follow(uid: string): SupportedArtists {
  const current: SupportedArtists = { uid, artists: null, stop: () => undefined };
  current.stop = onSnapshot(
    collection(db, "users", uid, "fan_of"),
    (snapshot) => {
      current.artists = new Set(snapshot.docs.map((record) => record.id));
    },
    (failure) => {
      // Song starts read the record themselves again.
      console.error("❌ Support listener failed:", failure);
      current.artists = null;
    },
  );
  return current;
}

function stopFollowing(): void {
  followed?.stop();
  followed = null;
}

/**
 * Keeps one live listener on the signed-in user's `fan_of` records, so that a song start knows
 * the fan status without a read: started at each sign-in, ended at sign-out. Answers the
 * function that stops following.
 */
export function followSignedInSupport(): () => void {
  const stopSession = onSessionChange((account) => {
    const uid = account?.uid ?? null;
    if (followed?.uid === uid) return;
    stopFollowing();
    if (uid !== null) followed = follow(uid);
  });
  return () => {
    stopSession();
    stopFollowing();
  };
}

/**
 * Whether `uid` supports `artistID` (any tier): from the live listener once its first snapshot
 * arrived, else one read. Artists hold such a record for themselves, so they hear their own
 * songs in full.
 */
export async function isFanOf(uid: string, artistID: string): Promise<boolean> {
  const artists = followed?.uid === uid ? followed.artists : null;
  if (artists) return artists.has(artistID);
  return (await readSupportLevel(uid, artistID)) !== "none";
}
