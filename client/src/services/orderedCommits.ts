// Deletions too large for one commit: the writes go in order, at most a commit's worth at a
// time, and the closing writes (a record's own copies) whole into the last commit, so the
// record stays listed until everything under it is gone and running again finishes the job.
import { kMaxWritesPerCommit, type WriteBatch, writeBatch } from "@lyravine/sdk";

import { db } from "../backend";

/** One write of a commit, added to the batch when its commit is built. */
export type Write = (batch: WriteBatch) => void;

/** Splits `writes` then `closing` into commits of at most `limit`, `closing` whole in the last. */
export function deletionCommits<T>(
  writes: readonly T[],
  closing: readonly T[],
  limit: number = kMaxWritesPerCommit,
): T[][] {
  const commits: T[][] = [];
  const room = limit - closing.length;
  let next = 0;
  while (writes.length - next > room) {
    commits.push(writes.slice(next, next + limit));
    next += limit;
  }
  commits.push([...writes.slice(next), ...closing]);
  return commits;
}

/** Commits `writes` in order and `closing` with the last of them. */
export async function commitInOrder(writes: Write[], closing: Write[] = []): Promise<void> {
  for (const commit of deletionCommits(writes, closing)) {
    if (commit.length === 0) continue;
    const batch = writeBatch(db);
    for (const write of commit) write(batch);
    await batch.commit();
  }
}
