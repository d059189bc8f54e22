import type { LyravineError } from "./errors.js";
import { ListenConnection, type ListenMessage } from "./listen_connection.js";
import { queryToWire } from "./query.js";
import { DocumentReference, type Query } from "./references.js";
import { diffResults, DocumentSnapshot, QuerySnapshot, type WireDocument } from "./snapshot.js";

export type Unsubscribe = () => void;
type ErrorCallback = (error: LyravineError) => void;

function connectionOf(target: DocumentReference | Query): ListenConnection {
  const { db } = target;
  return db.listenConnection(() => new ListenConnection(db.app));
}

/**
 * Delivers the document or the query result now and after every change. Query changes are
 * computed against the last delivered result, so a resync after a reconnect reads as changes.
 */
export function onSnapshot(
  target: DocumentReference,
  next: (snapshot: DocumentSnapshot) => void,
  error?: ErrorCallback,
): Unsubscribe;
export function onSnapshot(
  target: Query,
  next: (snapshot: QuerySnapshot) => void,
  error?: ErrorCallback,
): Unsubscribe;
export function onSnapshot(
  target: DocumentReference | Query,
  next: ((snapshot: DocumentSnapshot) => void) | ((snapshot: QuerySnapshot) => void),
  error?: ErrorCallback,
): Unsubscribe {
  const connection = connectionOf(target);
  let onSnapshotMessage: (message: ListenMessage) => void;
  let wireTarget: Record<string, unknown>;
  if (target instanceof DocumentReference) {
    wireTarget = { document: target.path };
    const deliver = next as (snapshot: DocumentSnapshot) => void;
    onSnapshotMessage = (message) =>
      deliver(new DocumentSnapshot(target.db, message["document"] as WireDocument));
  } else {
    wireTarget = { query: queryToWire(target) };
    const deliver = next as (snapshot: QuerySnapshot) => void;
    let previous: DocumentSnapshot[] = [];
    onSnapshotMessage = (message) => {
      const wires = message["documents"] as WireDocument[];
      const docs = wires.map((wire) => new DocumentSnapshot(target.db, wire));
      const changes = diffResults(previous, docs);
      previous = docs;
      deliver(new QuerySnapshot(target, docs, changes));
    };
  }
  const id = connection.listen({
    target: wireTarget,
    onSnapshot: onSnapshotMessage,
    onError: (cause) => error?.(cause),
  });
  return () => connection.unlisten(id);
}
