import {
  createUserWithEmailAndPassword,
  onAuthStateChanged,
  signInWithEmailAndPassword,
  signOut as endServiceSession,
  type User,
} from "@lyravine/sdk";

import { auth } from "../backend";
import { messageOf } from "../utils/messageOf";

import {
  checkAffiliateCode,
  newUserRecord,
  writeNewUserRecord,
  writeSelfSupportRecord,
} from "./users";

/** The signed-in account as views see it. */
export type Account = User;

/**
 * Calls `listener` with the signed-in account, or null, first with the restored session and
 * then on every sign-in and sign-out; answers the function that stops it.
 */
export function onSessionChange(listener: (account: Account | null) => void): () => void {
  return onAuthStateChanged(auth, listener);
}

/** The signed-in account's uid at this moment, or null. */
export function signedInUid(): string | null {
  return auth.currentUser?.uid ?? null;
}

export async function signIn(email: string, password: string): Promise<void> {
  await signInWithEmailAndPassword(auth, email, password);
}

export async function signOut(): Promise<void> {
  await endServiceSession(auth);
}

/** What the registration form hands over. */
export interface Registration {
  email: string;
  password: string;
  username: string;
  name: string;
  isArtist: boolean;
  artistName: string;
  genre: string;
  /** The typed code while the code box is ticked, else null. */
  affiliateCode: string | null;
  profileImage: File | null;
}

export type RegistrationOutcome =
  /** `welcomesArtist`: an artist with a name and a genre, who got the self support record. */
  | { kind: "registered"; welcomesArtist: boolean }
  /** The account exists and stays signed in, but the picture failed its check: no record. */
  | { kind: "pictureRefused"; message: string };

/**
 * Registers: checks the affiliate code (rejecting with the text the form shows), creates the
 * account, checks and uploads the profile picture, writes the user record and, for an artist
 * with a name and a genre, the self support record. Any other failure rejects.
 */
export async function register(form: Registration): Promise<RegistrationOutcome> {
  const code = form.affiliateCode;
  if (code !== null && code !== "") await checkAffiliateCode(code.trim());
  const { user } = await createUserWithEmailAndPassword(auth, form.email, form.password);
  const record = newUserRecord({ ...form, uid: user.uid, affiliateCode: code });
  if (form.profileImage) {
    // The picture's steps load with a registration that has a picture, not with the page.
    const [{ analyzeImageWithVisionAPI }, { uploadProfileImage }] = await Promise.all([
      import("./moderation"),
      import("./profileImages"),
    ]);
    try {
      await analyzeImageWithVisionAPI(form.profileImage);
    } catch (refusal) {
      return { kind: "pictureRefused", message: messageOf(refusal) };
    }
    record.profileImageURL = await uploadProfileImage(user.uid, form.profileImage);
  }
  await writeNewUserRecord(record);
  const welcomesArtist = form.isArtist && form.artistName !== "" && form.genre !== "";
  if (welcomesArtist) await writeSelfSupportRecord(user.uid);
  return { kind: "registered", welcomesArtist };
}
