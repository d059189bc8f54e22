import {
  addDoc,
  collection,
  doc,
  type Documents,
  getDoc,
  getDocs,
  limit,
  onSnapshot,
  orderBy,
  query,
  runTransaction,
  Timestamp,
  type Unsubscribe,
  updateDoc,
  where,
} from "@lyravine/sdk";

import { db } from "../../backend";
import { answersOf, countsOf, tallyAfterChoice, type Vote, voteOf } from "../models/vote";

type OnError = (error: Error) => void;

/** Why a choice was refused before anything was written. */
export type VoteChoiceFailure = "not-found" | "invalid-options" | "invalid-index" | "closed";

const kFailureTexts: Record<VoteChoiceFailure, string> = {
  "not-found": "Vote not found",
  "invalid-options": "Invalid vote options",
  "invalid-index": "Invalid vote index",
  closed: "Vote is closed",
};

export class VoteChoiceError extends Error {
  constructor(readonly code: VoteChoiceFailure) {
    super(kFailureTexts[code]);
    this.name = "VoteChoiceError";
  }
}

/**
 * Attempts of one choice's transaction. Every choice on a vote rewrites the same document, so
 * with many fans choosing at once most attempts meet a newer version; the default budget would
 * let a busy moment fail choices, and a lost choice is worse than a late one.
 */
export const kChoiceAttempts = 30;

function votesOf(documents: Documents, artistId: string) {
  return collection(documents, "users", artistId, "premiumVotes");
}

function voteRef(documents: Documents, artistId: string, voteId: string) {
  return doc(documents, "users", artistId, "premiumVotes", voteId);
}

function ballotRef(documents: Documents, artistId: string, voteId: string, uid: string) {
  return doc(documents, "users", artistId, "premiumVotes", voteId, "votes", uid);
}

function readableVotes(docs: { id: string; data: () => Record<string, unknown> | undefined }[]) {
  return docs.flatMap((entry) => {
    const vote = voteOf(entry.id, entry.data() ?? {});
    return vote ? [vote] : [];
  });
}

/**
 * The vote the hub shows: the newest open vote, followed live; without one, the newest vote of
 * any state, read once (`live` false); null when the artist has no vote.
 */
export function listenToCurrentVote(
  artistId: string,
  onChange: (vote: Vote | null, live: boolean) => void,
  onError: OnError,
): Unsubscribe {
  const newestOpen = query(
    votesOf(db, artistId),
    where("isActive", "==", true),
    orderBy("createdAt", "desc"),
    limit(1),
  );
  // Each answer supersedes the fallback read started for an earlier one.
  let answer = 0;
  return onSnapshot(
    newestOpen,
    (snapshot) => {
      const current = ++answer;
      const [open] = readableVotes(snapshot.docs);
      if (open) {
        onChange(open, true);
        return;
      }
      getDocs(query(votesOf(db, artistId), orderBy("createdAt", "desc"), limit(1))).then(
        (newest) => {
          if (current === answer) onChange(readableVotes(newest.docs)[0] ?? null, false);
        },
        onError,
      );
    },
    onError,
  );
}

/** Every vote of the artist, newest first, now and after every change. */
export function listenToVotes(
  artistId: string,
  onChange: (votes: Vote[]) => void,
  onError: OnError,
): Unsubscribe {
  return onSnapshot(
    query(votesOf(db, artistId), orderBy("createdAt", "desc")),
    (snapshot) => onChange(readableVotes(snapshot.docs)),
    onError,
  );
}

/** The answer index of `uid`'s ballot, null without one. */
export async function readOwnChoice(
  artistId: string,
  voteId: string,
  uid: string,
): Promise<number | null> {
  const ballot = await getDoc(ballotRef(db, artistId, voteId, uid));
  const index = ballot.data()?.["selectedIndex"];
  return typeof index === "number" && Number.isInteger(index) ? index : null;
}

/**
 * Stores `uid`'s choice of answer `index` and counts it, in one transaction on the vote and the
 * ballot, so that many fans at once count exactly and one fan in two places keeps one ballot.
 * A closed vote takes no choice: one closed while a fan chooses must not take a last one.
 * `documents` is the page's connection unless a test speaks for several fans at once.
 */
export async function submitChoice(
  artistId: string,
  voteId: string,
  uid: string,
  index: number,
  documents: Documents = db,
): Promise<void> {
  const vote = voteRef(documents, artistId, voteId);
  const ballot = ballotRef(documents, artistId, voteId, uid);
  await runTransaction(
    documents,
    async (transaction) => {
      const stored = (await transaction.get(vote)).data();
      if (!stored) throw new VoteChoiceError("not-found");
      const options = stored["options"];
      if (!Array.isArray(options)) throw new VoteChoiceError("invalid-options");
      if (!Number.isInteger(index) || index < 0 || index >= options.length) {
        throw new VoteChoiceError("invalid-index");
      }
      if (stored["isActive"] !== true) throw new VoteChoiceError("closed");
      const before = (await transaction.get(ballot)).data()?.["selectedIndex"];
      const previous = typeof before === "number" ? before : null;
      if (previous === index) return;
      const tally = {
        totalVotes: totalOf(stored["totalVotes"]),
        counts: countsOf(stored["counts"]),
      };
      const after = tallyAfterChoice(tally, previous, index);
      const changes: Record<string, number> = {
        totalVotes: after.totalVotes,
        [`counts.${index}`]: after.counts[index] ?? 0,
      };
      if (previous !== null) changes[`counts.${previous}`] = after.counts[previous] ?? 0;
      transaction.set(ballot, { selectedIndex: index, votedAt: Timestamp.now() });
      transaction.update(vote, changes);
    },
    { maxAttempts: kChoiceAttempts },
  );
}

function totalOf(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}

/** Closes the vote for good. */
export async function closeVote(artistId: string, voteId: string): Promise<void> {
  await updateDoc(voteRef(db, artistId, voteId), { isActive: false });
}

/**
 * Publishes an open vote with the trimmed question and the non-blank answers, every count at 0;
 * answers its id. `documents` is the page's connection unless a test speaks for the artist.
 */
export async function createVote(
  artistId: string,
  question: string,
  answerFields: string[],
  documents: Documents = db,
): Promise<string> {
  const options = answersOf(answerFields);
  const counts = Object.fromEntries(options.map((_, index) => [String(index), 0]));
  const created = await addDoc(votesOf(documents, artistId), {
    question: question.trim(),
    options,
    createdAt: Timestamp.now(),
    isActive: true,
    totalVotes: 0,
    counts,
    createdBy: artistId,
  });
  return created.id;
}
