import { useEffect, useRef, useState } from "react";

import { listenToChat } from "../../services/chats";

import type { PeerActivity } from "./statusLine";

/** How many of the newest conversations show live typing and recording. */
export const kLiveStatusCount = 10;

/**
 * The typing and recording flags of the other participants of the first `kLiveStatusCount`
 * conversations in `order`, each from their record about `me`. A listener starts when its
 * conversation enters the newest ones and ends when it leaves them or the view closes.
 */
export function usePeerActivity(
  me: string | null,
  order: readonly string[],
): ReadonlyMap<string, PeerActivity> {
  const [activity, setActivity] = useState<ReadonlyMap<string, PeerActivity>>(new Map());
  const listeners = useRef(new Map<string, () => void>());
  const newest = order.slice(0, kLiveStatusCount).join("/");

  useEffect(() => {
    const running = listeners.current;
    const wanted = new Set(me === null || newest === "" ? [] : newest.split("/"));
    for (const [other, stop] of running) {
      if (wanted.has(other)) continue;
      stop();
      running.delete(other);
      setActivity((shown) => without(shown, other));
    }
    for (const other of wanted) {
      if (me === null || running.has(other)) continue;
      const stop = listenToChat(
        other,
        me,
        (chat) => {
          const flags = {
            isTyping: chat?.isTyping ?? false,
            isRecording: chat?.isRecording ?? false,
          };
          setActivity((shown) => new Map(shown).set(other, flags));
        },
        (error) => console.error("Error listening to chat status:", error),
      );
      running.set(other, stop);
    }
  }, [me, newest]);

  // Declared after the effect above, so on a change of user its cleanup runs first and the
  // listeners start again for the new user.
  useEffect(() => {
    const running = listeners.current;
    return () => {
      for (const stop of running.values()) stop();
      running.clear();
      setActivity(new Map());
    };
  }, [me]);

  return activity;
}

function without(
  shown: ReadonlyMap<string, PeerActivity>,
  other: string,
): ReadonlyMap<string, PeerActivity> {
  const next = new Map(shown);
  next.delete(other);
  return next;
}
