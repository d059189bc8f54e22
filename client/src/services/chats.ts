import {
  collection,
  deleteDoc,
  doc,
  getDocs,
  kMaxWritesPerCommit,
  LyravineError,
  onSnapshot,
  orderBy,
  query,
  serverTimestamp,
  type Unsubscribe,
  updateDoc,
  writeBatch,
} from "@lyravine/sdk";

import { db } from "../backend";
import {
  type ChatRecord,
  chatRecordOf,
  kVoiceMemoText,
  type MessageRecord,
  messageRecordOf,
  type NewMessageRecord,
} from "../records/chat";

import { uploadFile } from "./storage";

type OnError = (error: Error) => void;

function chatRef(owner: string, other: string) {
  return doc(db, "users", owner, "chats", other);
}

function messagesOf(owner: string, other: string) {
  return collection(chatRef(owner, other), "chat");
}

/** `me`'s conversations, newest first, now and after every change; undated ones are not listed. */
export function listenToChatList(
  me: string,
  onChange: (chats: ChatRecord[]) => void,
  onError: OnError,
): Unsubscribe {
  const newestFirst = query(
    collection(db, "users", me, "chats"),
    orderBy("lastMessageDate", "desc"),
  );
  return onSnapshot(
    newestFirst,
    (snapshot) => {
      onChange(snapshot.docs.map((entry) => chatRecordOf(entry.id, entry.data() ?? {})));
    },
    onError,
  );
}

/** `owner`'s record of the conversation with `other`, null while there is none. */
export function listenToChat(
  owner: string,
  other: string,
  onChange: (chat: ChatRecord | null) => void,
  onError: OnError,
): Unsubscribe {
  return onSnapshot(
    chatRef(owner, other),
    (snapshot) => {
      const data = snapshot.data();
      onChange(data ? chatRecordOf(other, data) : null);
    },
    onError,
  );
}

/** `owner`'s copy of the conversation with `other`, oldest first, after every change. */
export function listenToMessages(
  owner: string,
  other: string,
  onChange: (messages: MessageRecord[]) => void,
  onError: OnError,
): Unsubscribe {
  return onSnapshot(
    query(messagesOf(owner, other), orderBy("timestamp", "asc")),
    (snapshot) => {
      onChange(snapshot.docs.map((entry) => messageRecordOf(entry.id, entry.data() ?? {})));
    },
    onError,
  );
}

type OwnFlag = "isTyping" | "isRecording" | "hasSeen";

/**
 * Updates a flag of `me`'s own record. Before the first message there is no record to update,
 * and the flag has nothing to mark yet, so that refusal is no failure.
 */
async function updateOwnFlag(me: string, other: string, flag: OwnFlag, value: boolean) {
  try {
    await updateDoc(chatRef(me, other), { [flag]: value });
  } catch (error) {
    if (error instanceof LyravineError && error.code === "not-found") return;
    throw error;
  }
}

export function writeTyping(me: string, other: string, isTyping: boolean): Promise<void> {
  return updateOwnFlag(me, other, "isTyping", isTyping);
}

export function writeRecording(me: string, other: string, isRecording: boolean): Promise<void> {
  return updateOwnFlag(me, other, "isRecording", isRecording);
}

/** Marks the conversation read for `me`. */
export function markSeen(me: string, other: string): Promise<void> {
  return updateOwnFlag(me, other, "hasSeen", true);
}

/** Whether a send has anything to send: a voice memo, or text with a non-blank character. */
export function isSendable(text: string, audioURL?: string): boolean {
  return audioURL !== undefined || text.trim() !== "";
}

/** A message to send: text as typed, or a voice memo's address. */
export interface OutgoingMessage {
  me: string;
  other: string;
  text: string;
  audioURL?: string;
}

/**
 * Stores a message in one commit: both copies under one new id, and both chat records with the
 * last message and its time, the receiver's marked unread. Either all of it is stored or none.
 */
export async function sendMessage({ me, other, text, audioURL }: OutgoingMessage): Promise<void> {
  const id = doc(messagesOf(me, other)).id;
  const message: NewMessageRecord = {
    id,
    senderID: me,
    message: audioURL === undefined ? text : kVoiceMemoText,
    timestamp: serverTimestamp(),
    isAudioMessage: audioURL !== undefined,
    audioURL: audioURL ?? null,
  };
  const last = { lastMessage: message.message, lastMessageDate: serverTimestamp() };
  const batch = writeBatch(db);
  batch.set(doc(messagesOf(me, other), id), { ...message });
  batch.set(doc(messagesOf(other, me), id), { ...message });
  batch.set(chatRef(me, other), last, { merge: true });
  batch.set(chatRef(other, me), { ...last, hasSeen: false }, { merge: true });
  await batch.commit();
}

/** Deletes `me`'s chat record only; both copies of the messages stay. */
export async function deleteChat(me: string, other: string): Promise<void> {
  await deleteDoc(chatRef(me, other));
}

/**
 * Deletes `me`'s copy of every message, then `me`'s chat record; the other participant's copy
 * stays. A failure leaves the record, so the conversation stays listed and can be deleted again.
 */
export async function deleteChatAndMessages(me: string, other: string): Promise<void> {
  const messages = (await getDocs(messagesOf(me, other))).docs;
  const commits: Promise<void>[] = [];
  for (let start = 0; start < messages.length; start += kMaxWritesPerCommit) {
    const batch = writeBatch(db);
    for (const message of messages.slice(start, start + kMaxWritesPerCommit)) {
      batch.delete(message.ref);
    }
    commits.push(batch.commit());
  }
  await Promise.all(commits);
  await deleteChat(me, other);
}

// Voice memos keep the stored name and type whatever the recorder's bytes are.
const kVoiceMemoContentType = "audio/m4a";
// A name is the time in milliseconds; another user's memo of the same millisecond holds it.
const kVoiceMemoNameTries = 20;

/**
 * Uploads a memo as `voiceMessages/{epochMillis}.m4a`, named after `endedAt`; when another user
 * holds that name the next millisecond is taken. Answers the download address.
 */
export async function uploadVoiceMemo(memo: Blob, endedAt: number): Promise<string> {
  for (let attempt = 0; ; attempt += 1) {
    const path = `voiceMessages/${endedAt + attempt}.m4a`;
    try {
      return await uploadFile(memo, path, kVoiceMemoContentType);
    } catch (error) {
      const taken = error instanceof LyravineError && error.code === "permission-denied";
      if (!taken || attempt + 1 >= kVoiceMemoNameTries) throw error;
    }
  }
}
