import { useEffect, useState } from "react";

import type { ChatRecord } from "../../records/chat";
import type { UserRecord } from "../../records/user";
import { listenToChatList } from "../../services/chats";
import { readUser } from "../../services/users";

/** A listed conversation: the own record and the other participant's user record. */
export interface ListedChat {
  chat: ChatRecord;
  user: UserRecord;
}

async function withUsers(chats: ChatRecord[]): Promise<ListedChat[]> {
  const users = await Promise.all(chats.map((chat) => readUser(chat.otherUid)));
  return chats.flatMap((chat, place) => {
    const user = users[place];
    return user ? [{ chat, user }] : [];
  });
}

/**
 * `me`'s conversations, newest first, live: every change reads the other participants' user
 * records again, and a conversation whose other participant has no record is left out. Only
 * the newest change's reads are shown; undefined until the first answer.
 */
export function useChatList(me: string | null): ListedChat[] | undefined {
  const [listed, setListed] = useState<ListedChat[] | undefined>(undefined);

  useEffect(() => {
    if (me === null) return;
    let newest = 0;
    const stop = listenToChatList(
      me,
      (chats) => {
        const change = ++newest;
        withUsers(chats).then(
          (fresh) => {
            if (change === newest) setListed(fresh);
          },
          (error: unknown) => console.error("Error loading chat partners:", error),
        );
      },
      (error) => console.error("Error listening to chats:", error),
    );
    return () => {
      newest = -1;
      stop();
    };
  }, [me]);

  return listed;
}
