import { useEffect, useState } from "react";

import type { MessageRecord } from "../../records/chat";
import { listenToMessages } from "../../services/chats";

import { mergeMessages } from "./messageList";

interface Shown {
  key: string;
  messages: MessageRecord[];
}

/**
 * Both copies of the conversation of `me` with `other`, live and merged into one list. Messages
 * removed from the store stay in the list while the view is open.
 */
export function useConversation(me: string | null, other: string): MessageRecord[] {
  const key = `${me}/${other}`;
  const [shown, setShown] = useState<Shown>({ key, messages: [] });

  useEffect(() => {
    if (me === null) return;
    const fold = (incoming: MessageRecord[]) =>
      setShown((before) => ({
        key,
        messages: mergeMessages(before.key === key ? before.messages : [], incoming),
      }));
    const logged = (error: Error) => console.error("Error listening to messages:", error);
    const stops = [
      listenToMessages(me, other, fold, logged),
      listenToMessages(other, me, fold, logged),
    ];
    return () => {
      for (const stop of stops) stop();
    };
  }, [key, me, other]);

  return shown.key === key ? shown.messages : [];
}
