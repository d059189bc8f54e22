import type { DocumentData, FieldValue, Timestamp } from "@lyravine/sdk";

import { flagField, stampField, textField } from "./fieldReaders";

/** What a voice memo's message and the conversation list's last message read. */
export const kVoiceMemoText = "🎙️ Voice Memo";

/**
 * `users/{uid}/chats/{otherUid}`: the conversation as `uid` sees it. Missing texts read as
 * empty, a missing `hasSeen` as seen and missing flags as false.
 */
export interface ChatRecord {
  otherUid: string;
  lastMessage: string;
  /** The server's time of the latest message; null before the first one. */
  lastMessageDate: Timestamp | null;
  hasSeen: boolean;
  isTyping: boolean;
  isRecording: boolean;
}

export function chatRecordOf(otherUid: string, data: DocumentData): ChatRecord {
  return {
    otherUid,
    lastMessage: textField(data["lastMessage"]),
    lastMessageDate: stampField(data["lastMessageDate"]),
    hasSeen: data["hasSeen"] !== false,
    isTyping: flagField(data["isTyping"]),
    isRecording: flagField(data["isRecording"]),
  };
}

/** `users/{uid}/chats/{otherUid}/chat/{id}`, stored alike under both participants. */
export interface MessageRecord {
  id: string;
  senderID: string;
  /** The text as typed, or the voice memo text. */
  message: string;
  /** The server's time of the send; null while it is not known. */
  timestamp: Timestamp | null;
  isAudioMessage: boolean;
  audioURL: string | null;
}

export function messageRecordOf(id: string, data: DocumentData): MessageRecord {
  const audioURL = data["audioURL"];
  return {
    id: textField(data["id"]) || id,
    senderID: textField(data["senderID"]),
    message: textField(data["message"]),
    timestamp: stampField(data["timestamp"]),
    isAudioMessage: flagField(data["isAudioMessage"]),
    audioURL: typeof audioURL === "string" ? audioURL : null,
  };
}

/** A message as a send writes it, with the server's time. */
export interface NewMessageRecord {
  id: string;
  senderID: string;
  message: string;
  timestamp: FieldValue;
  isAudioMessage: boolean;
  audioURL: string | null;
}
