import { Timestamp } from "@lyravine/sdk";

import { flagField, stampField, textField } from "./fieldReaders";

/** The kinds of notification, in the overview's order. */
export const kNotificationTags = [0, 1, 2, 3, 4, 5, 6] as const;

export type NotificationTag = (typeof kNotificationTags)[number];

/**
 * `users/{toUID}/notifications/{tag}/{tag}/{id}` as the sender writes it: the sender's clock,
 * never seen; `songID` and `artistID` are empty when the kind names no song.
 */
export interface NewNotificationRecord {
  id: string;
  senderUID: string;
  date: Timestamp;
  tag: NotificationTag;
  songID: string;
  artistID: string;
  hasSeen: false;
}

/** A stored notification as readers see it; a missing date is null and sorts as the earliest. */
export interface NotificationRecord {
  id: string;
  senderUID: string;
  date: Timestamp | null;
  /** As stored; a record filed under another tag's place keeps its own number here. */
  tag: number;
  songID: string;
  artistID: string;
  hasSeen: boolean;
}

export function notificationRecordOf(
  id: string,
  data: Record<string, unknown>,
): NotificationRecord {
  return {
    id: textField(data["id"]) || id,
    senderUID: textField(data["senderUID"]),
    date: stampField(data["date"]),
    tag: typeof data["tag"] === "number" ? data["tag"] : -1,
    songID: textField(data["songID"]),
    artistID: textField(data["artistID"]),
    hasSeen: flagField(data["hasSeen"]),
  };
}

/** The tag a route names: a decimal integer from 0 to 6, else null. */
export function notificationTagOf(text: string): NotificationTag | null {
  if (!/^[0-9]+$/.test(text)) return null;
  const tag = Number(text);
  return kNotificationTags.find((known) => known === tag) ?? null;
}

/** Notifications of a kind that arrived since the user last opened it; never negative. */
export function newNotificationCount(total: number, seen: number): number {
  return Math.max(0, total - seen);
}

export function newNotificationRecord(
  fields: Omit<NewNotificationRecord, "date" | "hasSeen">,
): NewNotificationRecord {
  return { ...fields, date: Timestamp.now(), hasSeen: false };
}
