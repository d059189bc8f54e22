import { encodeValue } from "./codec.js";
import { LyravineError } from "./errors.js";
import { splitFieldPath } from "./field_path.js";
import type { CursorSpec, Direction, QueryState, WhereOp } from "./query_state.js";
import { Query } from "./references.js";
import { DocumentSnapshot } from "./snapshot.js";

/** One part of a query, applied in the order given to `query()`. */
export type QueryConstraint = (state: QueryState) => QueryState;

export function query(base: Query, ...constraints: QueryConstraint[]): Query {
  const state = constraints.reduce((current, apply) => apply(current), base.state);
  return new Query(base.db, base.collectionPath, state);
}

export function where(field: string, op: WhereOp, value: unknown): QueryConstraint {
  return (state) => ({ ...state, where: [...state.where, { field, op, value }] });
}

export function orderBy(field: string, direction: Direction = "asc"): QueryConstraint {
  return (state) => ({ ...state, orderBy: [...state.orderBy, { field, direction }] });
}

export function limit(n: number): QueryConstraint {
  return (state) => ({ ...state, limit: n, limitToLast: false });
}

export function limitToLast(n: number): QueryConstraint {
  return (state) => ({ ...state, limit: n, limitToLast: true });
}

function cursor(kind: CursorSpec["kind"], values: unknown[]): QueryConstraint {
  const spec = { kind, values };
  const isStart = kind === "startAt" || kind === "startAfter";
  return (state) => (isStart ? { ...state, start: spec } : { ...state, end: spec });
}

export function startAt(...values: unknown[]): QueryConstraint {
  return cursor("startAt", values);
}

export function startAfter(...values: unknown[]): QueryConstraint {
  return cursor("startAfter", values);
}

export function endAt(...values: unknown[]): QueryConstraint {
  return cursor("endAt", values);
}

export function endBefore(...values: unknown[]): QueryConstraint {
  return cursor("endBefore", values);
}

const kInequalityOps: ReadonlySet<WhereOp> = new Set(["<", "<=", ">", ">=", "!=", "not-in"]);

function compareFieldPaths(a: string, b: string): number {
  const left = splitFieldPath(a);
  const right = splitFieldPath(b);
  const encoder = new TextEncoder();
  for (let i = 0; i < Math.min(left.length, right.length); i++) {
    const x = encoder.encode(left[i]);
    const y = encoder.encode(right[i]);
    for (let j = 0; j < Math.min(x.length, y.length); j++) {
      if (x[j] !== y[j]) return (x[j] ?? 0) - (y[j] ?? 0);
    }
    if (x.length !== y.length) return x.length - y.length;
  }
  return left.length - right.length;
}

/** The fields the result is ordered by, as the service orders it before the document id. */
function orderFields(state: QueryState): string[] {
  const explicit = state.orderBy.map((order) => order.field);
  const inequalities = state.where
    .filter((filter) => kInequalityOps.has(filter.op) && !explicit.includes(filter.field))
    .map((filter) => filter.field);
  return [...explicit, ...[...new Set(inequalities)].sort(compareFieldPaths)];
}

function cursorValues(state: QueryState, spec: CursorSpec): unknown[] {
  const [first] = spec.values;
  if (spec.values.length === 1 && first instanceof DocumentSnapshot) {
    if (!first.exists()) {
      throw new LyravineError("invalid-argument", "a cursor snapshot must be of an existing doc");
    }
    const values = orderFields(state).map((field) => first.get(field));
    return [...values.map(encodeValue), first.id];
  }
  return spec.values.map(encodeValue);
}

/** The query in the form of `/v1/query`. */
export function queryToWire(q: Query): Record<string, unknown> {
  const { state } = q;
  const wire: Record<string, unknown> = { collection: q.collectionPath };
  if (state.where.length > 0) {
    wire["where"] = state.where.map((f) => ({
      field: f.field,
      op: f.op,
      value: encodeValue(f.value),
    }));
  }
  if (state.orderBy.length > 0) wire["orderBy"] = state.orderBy.map((o) => ({ ...o }));
  if (state.limit !== undefined) wire["limit"] = state.limit;
  if (state.limitToLast) wire["limitToLast"] = true;
  if (state.start) wire[state.start.kind] = cursorValues(state, state.start);
  if (state.end) wire[state.end.kind] = cursorValues(state, state.end);
  return wire;
}
