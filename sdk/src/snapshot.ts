import { decodeMap, type DocumentData } from "./codec.js";
import { valueAt } from "./field_path.js";
import { DocumentReference, type Documents, type Query } from "./references.js";

/** A document as the service sends it. */
export interface WireDocument {
  path: string;
  exists: boolean;
  fields?: Record<string, unknown>;
  version: number;
}

/** One document read at one moment; `exists()` tells whether it was there. */
export class DocumentSnapshot {
  readonly ref: DocumentReference;
  /** The commit version that last wrote the document, 0 when absent. */
  readonly version: number;
  private readonly fields: DocumentData | undefined;

  constructor(db: Documents, wire: WireDocument) {
    this.ref = new DocumentReference(db, wire.path);
    this.version = wire.version;
    this.fields = wire.exists ? decodeMap(wire.fields ?? {}) : undefined;
  }

  get id(): string {
    return this.ref.id;
  }

  exists(): boolean {
    return this.fields !== undefined;
  }

  data(): DocumentData | undefined {
    return this.fields === undefined ? undefined : (copyValue(this.fields) as DocumentData);
  }

  get(field: string): unknown {
    return this.fields === undefined ? undefined : valueAt(this.fields, field);
  }
}

/** Copies arrays and maps so callers may change them; Timestamp and Bytes are immutable. */
function copyValue(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(copyValue);
  if (
    typeof value === "object" &&
    value !== null &&
    Object.getPrototypeOf(value) === Object.prototype
  ) {
    return Object.fromEntries(Object.entries(value).map(([key, item]) => [key, copyValue(item)]));
  }
  return value;
}

export interface DocumentChange {
  type: "added" | "modified" | "removed";
  doc: DocumentSnapshot;
  oldIndex: number;
  newIndex: number;
}

/** The ordered result of a query at one moment, with its changes since the previous one. */
export class QuerySnapshot {
  constructor(
    readonly query: Query,
    readonly docs: DocumentSnapshot[],
    private readonly changes: DocumentChange[],
  ) {}

  get size(): number {
    return this.docs.length;
  }

  get empty(): boolean {
    return this.docs.length === 0;
  }

  forEach(callback: (doc: DocumentSnapshot) => void): void {
    this.docs.forEach((doc) => callback(doc));
  }

  docChanges(): DocumentChange[] {
    return [...this.changes];
  }
}

/**
 * Compares two results by path and version: positions are those in each result, as the
 * service reports them, so a listener can compute them itself after a reconnect.
 */
export function diffResults(
  previous: readonly DocumentSnapshot[],
  next: readonly DocumentSnapshot[],
): DocumentChange[] {
  const oldIndex = new Map(previous.map((doc, i) => [doc.ref.path, i]));
  const newPaths = new Set(next.map((doc) => doc.ref.path));
  const changes: DocumentChange[] = [];
  previous.forEach((doc, i) => {
    if (!newPaths.has(doc.ref.path))
      changes.push({ type: "removed", doc, oldIndex: i, newIndex: -1 });
  });
  next.forEach((doc, newIndex) => {
    const before = oldIndex.get(doc.ref.path);
    if (before === undefined) {
      changes.push({ type: "added", doc, oldIndex: -1, newIndex });
    } else if (previous[before]?.version !== doc.version) {
      changes.push({ type: "modified", doc, oldIndex: before, newIndex });
    }
  });
  return changes;
}
