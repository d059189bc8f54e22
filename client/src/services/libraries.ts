import { arrayRemove, arrayUnion, doc, getDoc, updateDoc } from "@lyravine/sdk";

import { db } from "../backend";
import { textsField } from "../records/fieldReaders";

import { readUser } from "./users";

/** The id of the user's library, from the user record; empty when it names none. */
export async function libraryIdOf(uid: string): Promise<string> {
  return (await readUser(uid))?.libraryID ?? "";
}

/** The saved song ids in the order of first saving; a missing library reads as empty. */
export async function readLibrary(libraryID: string): Promise<string[]> {
  const data = (await getDoc(doc(db, "libraries", libraryID))).data();
  return textsField(data?.["songs"]);
}

/** Adds by union, so saving twice keeps one id and concurrent saves are not lost. */
export async function addToLibrary(libraryID: string, songID: string): Promise<void> {
  await updateDoc(doc(db, "libraries", libraryID), { songs: arrayUnion(songID) });
}

export async function removeFromLibrary(libraryID: string, songID: string): Promise<void> {
  await updateDoc(doc(db, "libraries", libraryID), { songs: arrayRemove(songID) });
}
