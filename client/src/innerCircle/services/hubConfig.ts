import { doc, onSnapshot, serverTimestamp, setDoc, type Unsubscribe } from "@lyravine/sdk";

import { db } from "../../backend";
import { uploadFile } from "../../services/storage";

function configOf(artistId: string) {
  return doc(db, "users", artistId, "premiumHub", "config");
}

/**
 * Calls `onChange` with the stored hub configuration (undefined without one), at once and after
 * every change; a failed listen ends with `onError`.
 */
export function listenToHubConfig(
  artistId: string,
  onChange: (stored: Record<string, unknown> | undefined) => void,
  onError: (failure: Error) => void,
): Unsubscribe {
  return onSnapshot(configOf(artistId), (snapshot) => onChange(snapshot.data()), onError);
}

/** Merges the accent into the configuration; other fields stay. */
export async function saveAccent(artistId: string, accentColorHex: string): Promise<void> {
  await setDoc(
    configOf(artistId),
    { accentColorHex, updatedAt: serverTimestamp() },
    { merge: true },
  );
}

/** Replaces the artist's one header picture and merges its address into the configuration. */
export async function saveHeaderPicture(artistId: string, picture: File): Promise<void> {
  const headerImageURL = await uploadFile(picture, `premiumHeaders/${artistId}.jpg`);
  await setDoc(
    configOf(artistId),
    { headerImageURL, updatedAt: serverTimestamp() },
    { merge: true },
  );
}
