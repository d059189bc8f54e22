import type { DocumentData } from "./codec.js";
import { queryToWire } from "./query.js";
import {
  type CollectionReference,
  doc,
  type DocumentReference,
  type Documents,
  type Query,
  resourceUrl,
} from "./references.js";
import { diffResults, DocumentSnapshot, QuerySnapshot, type WireDocument } from "./snapshot.js";
import { deleteWrite, type SetOptions, setWrite, updateWrite, type WireWrite } from "./writes.js";

export interface CommitResult {
  version: number;
  commitTime: number;
}

/** Applies writes atomically through `/v1/commit`. */
export async function commitWrites(db: Documents, writes: WireWrite[]): Promise<CommitResult> {
  return (await db.app.request("POST", "/v1/commit", { writes })) as CommitResult;
}

export async function getDoc(ref: DocumentReference): Promise<DocumentSnapshot> {
  const wire = (await ref.db.app.request("GET", resourceUrl(ref.path))) as WireDocument;
  return new DocumentSnapshot(ref.db, wire);
}

/** Builds a first snapshot of a result: every document is added. */
export function querySnapshotOf(q: Query, documents: WireDocument[]): QuerySnapshot {
  const docs = documents.map((wire) => new DocumentSnapshot(q.db, wire));
  return new QuerySnapshot(q, docs, diffResults([], docs));
}

export async function getDocs(q: Query): Promise<QuerySnapshot> {
  const body = { query: queryToWire(q) };
  const answer = (await q.db.app.request("POST", "/v1/query", body)) as {
    documents: WireDocument[];
  };
  return querySnapshotOf(q, answer.documents);
}

export async function getCountFromServer(q: Query): Promise<{ data(): { count: number } }> {
  const body = { query: queryToWire(q) };
  const { count } = (await q.db.app.request("POST", "/v1/count", body)) as { count: number };
  return { data: () => ({ count }) };
}

export async function setDoc(
  ref: DocumentReference,
  data: DocumentData,
  options?: SetOptions,
): Promise<void> {
  await commitWrites(ref.db, [setWrite(ref, data, options)]);
}

export async function updateDoc(
  ref: DocumentReference,
  fieldOrUpdates: string | DocumentData,
  ...moreFieldsAndValues: unknown[]
): Promise<void> {
  await commitWrites(ref.db, [updateWrite(ref, fieldOrUpdates, moreFieldsAndValues)]);
}

export async function deleteDoc(ref: DocumentReference): Promise<void> {
  await commitWrites(ref.db, [deleteWrite(ref)]);
}

/** Creates a document with a new random id made on the client. */
export async function addDoc(
  parent: CollectionReference,
  data: DocumentData,
): Promise<DocumentReference> {
  const ref = doc(parent);
  await commitWrites(ref.db, [{ ...setWrite(ref, data), precondition: { exists: false } }]);
  return ref;
}
