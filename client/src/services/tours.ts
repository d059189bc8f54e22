import { collection, deleteDoc, doc, getDocs, setDoc } from "@lyravine/sdk";

import { db } from "../backend";
import {
  byStart,
  newTourRecord,
  type TourFields,
  type TourRecord,
  tourRecordOf,
} from "../records/tour";

import { uploadFile } from "./storage";

function toursOf(uid: string) {
  return collection(db, "users", uid, "tours");
}

/** Every tour of the artist, past ones included, earliest first. */
export async function readTours(uid: string): Promise<TourRecord[]> {
  const snapshot = await getDocs(toursOf(uid));
  return byStart(
    snapshot.docs.map((entry) => tourRecordOf(entry.id, entry.data() ?? {})),
    new Date(),
  );
}

/**
 * Stores a new tour starting at `start`: the flyer, when one was chosen, first (its address goes
 * into the record), then the record.
 */
export async function addTour(
  uid: string,
  fields: TourFields,
  start: Date,
  flyer: File | null,
): Promise<void> {
  const id = crypto.randomUUID();
  const flyerURL = flyer ? await uploadFile(flyer, `tourFlyers/${uid}/${id}`) : "";
  const record = newTourRecord(id, uid, fields, start, flyerURL);
  await setDoc(doc(toursOf(uid), id), { ...record });
}

/** Deletes the tour record; its flyer stays in storage. */
export async function deleteTour(uid: string, tourID: string): Promise<void> {
  await deleteDoc(doc(toursOf(uid), tourID));
}
