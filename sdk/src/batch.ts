import type { DocumentData } from "./codec.js";
import { LyravineError } from "./errors.js";
import { commitWrites } from "./operations.js";
import type { DocumentReference, Documents } from "./references.js";
import { deleteWrite, type SetOptions, setWrite, updateWrite, type WireWrite } from "./writes.js";

/** The most writes one commit may carry. */
export const kMaxWritesPerCommit = 500;

/** Writes gathered on the client and applied together, all or none. */
export class WriteBatch {
  private readonly writes: WireWrite[] = [];
  private committed = false;

  constructor(private readonly db: Documents) {}

  set(ref: DocumentReference, data: DocumentData, options?: SetOptions): this {
    return this.add(setWrite(ref, data, options));
  }

  update(ref: DocumentReference, fieldOrUpdates: string | DocumentData, ...rest: unknown[]): this {
    return this.add(updateWrite(ref, fieldOrUpdates, rest));
  }

  delete(ref: DocumentReference): this {
    return this.add(deleteWrite(ref));
  }

  async commit(): Promise<void> {
    this.checkOpen();
    this.committed = true;
    await commitWrites(this.db, this.writes);
  }

  private add(write: WireWrite): this {
    this.checkOpen();
    if (this.writes.length >= kMaxWritesPerCommit) {
      throw new LyravineError(
        "invalid-argument",
        `a batch holds at most ${kMaxWritesPerCommit} writes`,
      );
    }
    this.writes.push(write);
    return this;
  }

  private checkOpen(): void {
    if (this.committed) {
      throw new LyravineError("failed-precondition", "this batch was already committed");
    }
  }
}

export function writeBatch(db: Documents): WriteBatch {
  return new WriteBatch(db);
}
