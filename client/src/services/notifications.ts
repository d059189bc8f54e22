import {
  collection,
  doc,
  getCountFromServer,
  getDoc,
  getDocs,
  setDoc,
  updateDoc,
} from "@lyravine/sdk";

import { db } from "../backend";
import {
  newNotificationRecord,
  type NotificationRecord,
  notificationRecordOf,
  type NotificationTag,
} from "../records/notification";

import { signedInUid } from "./session";

/**
 * The kinds clients send (follows, playlist additions, booking requests); the service files the
 * others itself.
 */
export type SentNotificationTag = Extract<NotificationTag, 1 | 2 | 6>;

/** What a sender says; the notification goes to the artist concerned. */
export interface NotificationRequest {
  tag: SentNotificationTag;
  songID?: string;
  artistID?: string;
  toUID: string;
}

function notificationsOf(uid: string, tag: NotificationTag) {
  return collection(db, "users", uid, "notifications", String(tag), String(tag));
}

/**
 * Files a notification for `toUID`, creating the tag's group document the first time. The
 * sender's own action must go on whatever happens here, so failures are logged, never passed on.
 */
export async function sendNotification({
  tag,
  songID = "",
  artistID = "",
  toUID,
}: NotificationRequest): Promise<void> {
  const senderUID = signedInUid();
  if (senderUID === null || !toUID) return;
  const record = newNotificationRecord({
    id: crypto.randomUUID(),
    senderUID,
    tag,
    songID,
    artistID,
  });
  try {
    const group = doc(db, "users", toUID, "notifications", String(tag));
    if (!(await getDoc(group)).exists()) await setDoc(group, {});
    await setDoc(doc(notificationsOf(toUID, tag), record.id), { ...record });
  } catch (error) {
    console.error("❌ Fehler beim Senden der Notification:", error);
  }
}

/** How many notifications of `tag` the user has, counted by the service. */
export async function countNotifications(uid: string, tag: NotificationTag): Promise<number> {
  return (await getCountFromServer(notificationsOf(uid, tag))).data().count;
}

/** Every notification filed under `tag`, in document id order. */
export async function readNotifications(
  uid: string,
  tag: NotificationTag,
): Promise<NotificationRecord[]> {
  const snapshot = await getDocs(notificationsOf(uid, tag));
  return snapshot.docs.map((entry) => notificationRecordOf(entry.id, entry.data() ?? {}));
}

/** Records that the user has now seen `count` notifications of `tag`. */
export async function markTagSeen(uid: string, tag: NotificationTag, count: number): Promise<void> {
  await updateDoc(doc(db, "users", uid), { [`tag${tag}`]: count });
}
