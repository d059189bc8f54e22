import { useEffect, useRef, useState } from "react";

import { reactionAfterTap, type ReactionKind } from "../models/diaryPost";
import { listenToOwnReaction, toggleReaction } from "../services/reactions";

export interface ReactionBarState {
  selected: ReactionKind[];
  tap: (kind: ReactionKind) => void;
}

/**
 * A fan's reactions to a post: the stored selection, live, and a tap that shows the change at
 * once and stores it; taps while one is stored are ignored. A refused or failed tap shows the
 * stored selection again. Null `uid` (signed out, or the author) follows and taps nothing.
 */
export function useReactionBar(
  artistId: string,
  postId: string,
  uid: string | null,
): ReactionBarState {
  const [stored, setStored] = useState<ReactionKind[]>([]);
  const [shown, setShown] = useState<ReactionKind[] | null>(null);
  const busy = useRef(false);

  useEffect(() => {
    if (uid === null) return;
    return listenToOwnReaction(artistId, postId, uid, setStored, (error) =>
      console.error("❌ Reaction error:", error),
    );
  }, [artistId, postId, uid]);

  const selected = shown ?? stored;

  function tap(kind: ReactionKind) {
    if (uid === null || busy.current) return;
    busy.current = true;
    setShown(reactionAfterTap(selected, kind).selected);
    toggleReaction(artistId, postId, uid, kind)
      .then(setStored, (error: unknown) => console.error("❌ Reaction error:", error))
      .finally(() => {
        busy.current = false;
        setShown(null);
      });
  }

  return { selected, tap };
}
