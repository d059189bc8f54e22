import {
  doc,
  type Documents,
  increment,
  onSnapshot,
  runTransaction,
  type Unsubscribe,
} from "@lyravine/sdk";

import { db } from "../../backend";
import { reactionAfterTap, type ReactionKind, selectedKindsOf } from "../models/diaryPost";

type OnError = (error: Error) => void;

function reactionRef(documents: Documents, artistId: string, postId: string, uid: string) {
  return doc(documents, "users", artistId, "studioDiaries", postId, "reactions", uid);
}

/** The kinds `uid` has on for the post, now and after every change. */
export function listenToOwnReaction(
  artistId: string,
  postId: string,
  uid: string,
  onChange: (selected: ReactionKind[]) => void,
  onError: OnError,
): Unsubscribe {
  return onSnapshot(
    reactionRef(db, artistId, postId, uid),
    (snapshot) => onChange(selectedKindsOf(snapshot.data()?.["selected"])),
    onError,
  );
}

/**
 * A tap on `kind`: one transaction that reads the fan's stored selection, decides from it
 * whether the kind goes on or off, and writes the new selection with the post's count moved by
 * one in the same commit. A blind write from two places at once would count one selection twice;
 * here the second finds the selection changed and decides again. Answers the stored selection.
 * `documents` is the page's connection unless a test speaks for several places at once.
 */
export async function toggleReaction(
  artistId: string,
  postId: string,
  uid: string,
  kind: ReactionKind,
  documents: Documents = db,
): Promise<ReactionKind[]> {
  const reaction = reactionRef(documents, artistId, postId, uid);
  const post = doc(documents, "users", artistId, "studioDiaries", postId);
  return runTransaction(documents, async (transaction) => {
    const stored = selectedKindsOf((await transaction.get(reaction)).data()?.["selected"]);
    const change = reactionAfterTap(stored, kind);
    transaction.set(reaction, { selected: change.selected }, { merge: true });
    transaction.update(post, { [`reactionCounts.${kind}`]: increment(change.step) });
    return change.selected;
  });
}
