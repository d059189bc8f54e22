import { Timestamp } from "@lyravine/sdk";

import { stampField, textField, textsField } from "./fieldReaders";

/** The reaction types in display order, with the emoji each shows. */
export const kReactions = [
  { type: "flames", emoji: "🔥" },
  { type: "hearts", emoji: "❤️" },
  { type: "thumbs", emoji: "👍" },
  { type: "party", emoji: "🎉" },
] as const;

export type ReactionType = (typeof kReactions)[number]["type"];

/**
 * `users/{uid}/broadcasts/{broadcastID}`. Each reaction list holds the ids of the users who
 * reacted so; a user holds at most one reaction per broadcast.
 */
export interface BroadcastRecord {
  broadcastID: string;
  /** As typed: line breaks kept, not trimmed. */
  broadcastText: string;
  /** The author's clock at posting; null when missing, which sorts as the earliest. */
  date_added: Timestamp | null;
  uid: string;
  flames: string[];
  hearts: string[];
  thumbs: string[];
  party: string[];
}

export function broadcastRecordOf(id: string, data: Record<string, unknown>): BroadcastRecord {
  return {
    broadcastID: textField(data["broadcastID"]) || id,
    broadcastText: textField(data["broadcastText"]),
    date_added: stampField(data["date_added"]),
    uid: textField(data["uid"]),
    flames: textsField(data["flames"]),
    hearts: textsField(data["hearts"]),
    thumbs: textsField(data["thumbs"]),
    party: textsField(data["party"]),
  };
}

export function newBroadcastRecord(
  broadcastID: string,
  uid: string,
  text: string,
): BroadcastRecord {
  return {
    broadcastID,
    broadcastText: text,
    date_added: Timestamp.now(),
    uid,
    flames: [],
    hearts: [],
    thumbs: [],
    party: [],
  };
}

/** The type whose list holds `uid`, or null. */
export function reactionOf(broadcast: BroadcastRecord, uid: string): ReactionType | null {
  return kReactions.find(({ type }) => broadcast[type].includes(uid))?.type ?? null;
}

/** Newest first; a broadcast without a date comes last, ties keep their order. */
export function newestFirst(broadcasts: readonly BroadcastRecord[]): BroadcastRecord[] {
  const millis = (broadcast: BroadcastRecord) =>
    broadcast.date_added?.toMillis() ?? Number.NEGATIVE_INFINITY;
  return [...broadcasts].sort((a, b) => {
    const [first, second] = [millis(a), millis(b)];
    return first === second ? 0 : first > second ? -1 : 1;
  });
}
