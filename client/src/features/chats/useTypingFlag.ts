import { useEffect, useRef } from "react";

import { writeTyping } from "../../services/chats";

import { orderedWrites } from "./orderedWrites";

// How long after a keystroke the typing flag lapses.
const kTypingLapseMs = 2000;

/**
 * Answers what a keystroke in the conversation with `other` does: the own typing flag goes up,
 * and 2000 ms later that keystroke takes it down again. Leaving the conversation drops the
 * pending resets and takes the flag down once, so it never stays up.
 */
export function useTypingFlag(me: string | null, other: string): () => void {
  const keystroke = useRef<() => void>(() => undefined);

  useEffect(() => {
    if (me === null) return;
    const write = orderedWrites("Error updating typing status:");
    const pending = new Set<ReturnType<typeof setTimeout>>();
    keystroke.current = () => {
      write(() => writeTyping(me, other, true));
      const reset = setTimeout(() => {
        pending.delete(reset);
        write(() => writeTyping(me, other, false));
      }, kTypingLapseMs);
      pending.add(reset);
    };
    return () => {
      keystroke.current = () => undefined;
      if (pending.size === 0) return;
      for (const reset of pending) clearTimeout(reset);
      pending.clear();
      write(() => writeTyping(me, other, false));
    };
  }, [me, other]);

  return () => keystroke.current();
}
