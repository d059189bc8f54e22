import type { DocumentData } from "./codec.js";
import { LyravineError } from "./errors.js";
import { commitWrites } from "./operations.js";
import type { DocumentReference, Documents } from "./references.js";
import { DocumentSnapshot, type WireDocument } from "./snapshot.js";
import { deleteWrite, type SetOptions, setWrite, updateWrite, type WireWrite } from "./writes.js";

export interface TransactionOptions {
  /** Attempts in all, the first included. */
  maxAttempts?: number;
}

/** The first attempt plus five retries on contention. */
const kDefaultMaxAttempts = 6;
/** Backoff windows double from here; a random wait inside spreads contending clients apart. */
const kBaseBackoffMs = 100;
const kMaxBackoffMs = 2000;

/**
 * Reads remember each document's version; the commit checks that none changed since, so
 * that a transaction commits only against the state it read.
 */
export class Transaction {
  private readonly readVersions = new Map<string, number>();
  private readonly writes: WireWrite[] = [];
  private readonly written = new Set<string>();

  constructor(private readonly db: Documents) {}

  async get(ref: DocumentReference): Promise<DocumentSnapshot> {
    if (this.writes.length > 0) {
      throw new LyravineError("invalid-argument", "a transaction must read before it writes");
    }
    const answer = (await this.db.app.request("POST", "/v1/batchGet", { paths: [ref.path] })) as {
      documents: WireDocument[];
    };
    const [wire] = answer.documents;
    if (!wire) throw new LyravineError("internal", "batchGet answered no document");
    this.readVersions.set(ref.path, wire.version);
    return new DocumentSnapshot(this.db, wire);
  }

  set(ref: DocumentReference, data: DocumentData, options?: SetOptions): this {
    return this.add(ref, setWrite(ref, data, options));
  }

  update(ref: DocumentReference, fieldOrUpdates: string | DocumentData, ...rest: unknown[]): this {
    return this.add(ref, updateWrite(ref, fieldOrUpdates, rest));
  }

  delete(ref: DocumentReference): this {
    return this.add(ref, deleteWrite(ref));
  }

  /** The writes with their preconditions, plus a verify for each document only read. */
  commitWrites(): WireWrite[] {
    const verifies = [...this.readVersions]
      .filter(([path]) => !this.written.has(path))
      .map(([path, version]) => ({ verify: path, precondition: { version } }));
    return [...this.writes, ...verifies];
  }

  private add(ref: DocumentReference, write: WireWrite): this {
    const version = this.readVersions.get(ref.path);
    const first = !this.written.has(ref.path);
    this.written.add(ref.path);
    this.writes.push(
      version !== undefined && first ? { ...write, precondition: { version } } : write,
    );
    return this;
  }
}

function sleep(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

/** Runs `update` until its commit meets the state it read, retrying on `aborted`. */
export async function runTransaction<T>(
  db: Documents,
  update: (transaction: Transaction) => Promise<T>,
  options: TransactionOptions = {},
): Promise<T> {
  const maxAttempts = options.maxAttempts ?? kDefaultMaxAttempts;
  for (let attempt = 1; ; attempt++) {
    const transaction = new Transaction(db);
    const result = await update(transaction);
    try {
      const writes = transaction.commitWrites();
      if (writes.length > 0) await commitWrites(db, writes);
      return result;
    } catch (error) {
      const retryable = error instanceof LyravineError && error.code === "aborted";
      if (!retryable || attempt >= maxAttempts) throw error;
      const ceiling = Math.min(kMaxBackoffMs, kBaseBackoffMs * 2 ** attempt);
      await sleep(Math.random() * ceiling);
    }
  }
}
