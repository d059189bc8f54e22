export type WhereOp =
  "==" | "!=" | "<" | "<=" | ">" | ">=" | "array-contains" | "in" | "array-contains-any" | "not-in";

export type Direction = "asc" | "desc";

export interface Filter {
  field: string;
  op: WhereOp;
  value: unknown;
}

export interface Order {
  field: string;
  direction: Direction;
}

/** A cursor's values as given: plain values, or a snapshot whose order values become them. */
export interface CursorSpec {
  kind: "startAt" | "startAfter" | "endAt" | "endBefore";
  values: unknown[];
}

export interface QueryState {
  where: readonly Filter[];
  orderBy: readonly Order[];
  limit?: number;
  limitToLast?: boolean;
  start?: CursorSpec;
  end?: CursorSpec;
}

export const emptyQueryState: QueryState = { where: [], orderBy: [] };
