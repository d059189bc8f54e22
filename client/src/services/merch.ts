import {
  collection,
  deleteDoc,
  doc,
  getDoc,
  getDocs,
  increment,
  setDoc,
  updateDoc,
} from "@lyravine/sdk";

import { db } from "../backend";
import {
  type MerchFields,
  type MerchRecord,
  merchRecordOf,
  newestMerchFirst,
  newMerchRecord,
} from "../records/merch";

import { uploadFile } from "./storage";

function merchOf(uid: string) {
  return collection(db, "users", uid, "merch");
}

/**
 * Every item of the owner, newest first. Sorted here rather than by the service, which would
 * leave out an item without a date.
 */
export async function readMerch(uid: string): Promise<MerchRecord[]> {
  const snapshot = await getDocs(merchOf(uid));
  return newestMerchFirst(
    snapshot.docs.map((entry) => merchRecordOf(entry.id, entry.data() ?? {})),
  );
}

/** The stored item, or null when it does not exist. */
export async function readMerchItem(uid: string, id: string): Promise<MerchRecord | null> {
  const snapshot = await getDoc(doc(merchOf(uid), id));
  return snapshot.exists() ? merchRecordOf(id, snapshot.data() ?? {}) : null;
}

/** Counts one view of the item, by an increment so that views at once all count. */
export async function countMerchView(uid: string, id: string): Promise<void> {
  await updateDoc(doc(merchOf(uid), id), { merchClicks: increment(1) });
}

/** Uploads the picture, then writes the new item with no views yet. */
export async function uploadMerch(uid: string, fields: MerchFields, image: File): Promise<void> {
  const id = crypto.randomUUID();
  const imageURL = await uploadFile(image, `merchImages/${id}`);
  const record = newMerchRecord(id, uid, fields, imageURL);
  await setDoc(doc(merchOf(uid), id), { ...record });
}

/** Deletes the item record; its picture stays in storage. */
export async function deleteMerch(uid: string, id: string): Promise<void> {
  await deleteDoc(doc(merchOf(uid), id));
}
