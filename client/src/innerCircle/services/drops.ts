import {
  collection,
  deleteDoc,
  deleteObject,
  doc,
  getDoc,
  getDocs,
  limit,
  orderBy,
  query,
  ref,
  setDoc,
  Timestamp,
  where,
} from "@lyravine/sdk";

import { db, storage } from "../../backend";
import { uploadFile } from "../../services/storage";
import { type Drop, dropOf, dropPictures, kMaxDrops, kMaxDropsMessage } from "../models/drop";

function dropsOf(artistId: string) {
  return collection(db, "users", artistId, "premiumDrops");
}

/** The hub's row: the artist's active drops, newest first, as many as an artist may keep. */
export async function readActiveDrops(artistId: string): Promise<Drop[]> {
  const active = query(
    dropsOf(artistId),
    where("isActive", "==", true),
    orderBy("date", "desc"),
    limit(kMaxDrops),
  );
  const snapshot = await getDocs(active);
  return snapshot.docs.map((entry) => dropOf(entry.id, entry.data() ?? {}));
}

/** The stored drop, or null when it does not exist. */
export async function readDrop(artistId: string, dropId: string): Promise<Drop | null> {
  const snapshot = await getDoc(doc(dropsOf(artistId), dropId));
  const data = snapshot.data();
  return data ? dropOf(dropId, data) : null;
}

/** Every drop document of the artist counts, active or not. */
async function hasRoomForDrop(artistId: string): Promise<boolean> {
  return (await getDocs(dropsOf(artistId))).size < kMaxDrops;
}

/** Deletes pictures by address; one that cannot be deleted is logged and left in storage. */
async function deletePictures(addresses: readonly string[]): Promise<void> {
  for (const address of addresses) {
    try {
      await deleteObject(ref(storage, address));
    } catch (failure) {
      console.error("❌ Drop picture not deleted:", address, failure);
    }
  }
}

/** The typed fields of a new drop, checked. */
export interface NewDrop {
  title: string;
  description: string;
  price: number;
  orderLink: string;
}

/**
 * Publishes a drop and answers its id: refused with "Max 4 drops allowed." when the artist keeps
 * 4 drops already; then the pictures (the first 4 of the choice) one after the other in their
 * order, then the document. When the publish fails after uploading, its pictures are deleted
 * again; a write the service refused is counted again, since another upload may have taken the
 * last place meanwhile.
 */
export async function publishDrop(
  artistId: string,
  fields: NewDrop,
  pictures: readonly File[],
): Promise<string> {
  if (!(await hasRoomForDrop(artistId))) throw new Error(kMaxDropsMessage);
  const id = crypto.randomUUID();
  const imageURLs: string[] = [];
  try {
    for (const picture of dropPictures(pictures)) {
      imageURLs.push(
        await uploadFile(picture, `premiumDrops/${artistId}/${crypto.randomUUID()}.jpg`),
      );
    }
    const drop: Omit<Drop, "date"> & { date: Timestamp } = {
      id,
      ...fields,
      imageURLs,
      date: Timestamp.now(),
      isActive: true,
      ownerUID: artistId,
    };
    await setDoc(doc(dropsOf(artistId), id), drop);
  } catch (failure) {
    await deletePictures(imageURLs);
    const full = await hasRoomForDrop(artistId).then(
      (room) => !room,
      () => false,
    );
    throw full ? new Error(kMaxDropsMessage) : failure;
  }
  return id;
}

/** Deletes the drop's pictures, ignoring those that cannot be deleted, then the drop. */
export async function deleteDrop(artistId: string, drop: Drop): Promise<void> {
  await deletePictures(drop.imageURLs);
  await deleteDoc(doc(dropsOf(artistId), drop.id));
}
