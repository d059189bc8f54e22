import {
  createApp,
  doc,
  type DocumentData,
  getAuth,
  getDoc,
  getDocuments,
  LyravineError,
  signInWithEmailAndPassword,
} from "@lyravine/sdk";

import { site } from "./app";

/** What registration left behind for an account, read through the service as its owner. */
export interface StoredAccount {
  uid: string;
  /** The user record `users/{uid}`, if one was written. */
  record: DocumentData | undefined;
  /** Whether the self support record `users/{uid}/fan_of/{uid}` exists. */
  selfSupport: boolean;
}

function newApp() {
  return createApp({ serviceUrl: site.baseUrl });
}

export async function storedAccount(email: string, password: string): Promise<StoredAccount> {
  const app = newApp();
  const { user } = await signInWithEmailAndPassword(getAuth(app), email, password);
  const db = getDocuments(app);
  const record = await getDoc(doc(db, "users", user.uid));
  const selfSupport = await getDoc(doc(db, "users", user.uid, "fan_of", user.uid));
  return { uid: user.uid, record: record.data(), selfSupport: selfSupport.exists() };
}

/** The error code of signing in, or null when it works. */
export async function signInFailure(email: string, password: string): Promise<string | null> {
  try {
    await signInWithEmailAndPassword(getAuth(newApp()), email, password);
    return null;
  } catch (failure) {
    if (failure instanceof LyravineError) return failure.code;
    throw failure;
  }
}

/** The fields of `affiliateCodes/{code}`. */
export async function affiliateCode(code: string): Promise<DocumentData | undefined> {
  const snapshot = await getDoc(doc(getDocuments(newApp()), "affiliateCodes", code));
  return snapshot.data();
}
