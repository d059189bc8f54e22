import type { ChatRecord } from "../../records/chat";

/** What the other participant's record tells about them right now. */
export interface PeerActivity {
  isTyping: boolean;
  isRecording: boolean;
}

/** A card's status line: typing beats recording, and either beats the last message. */
export function statusLineOf(chat: ChatRecord, peer: PeerActivity | undefined): string {
  if (peer?.isTyping) return "Typing...";
  if (peer?.isRecording) return "Recording...";
  return chat.lastMessage;
}
