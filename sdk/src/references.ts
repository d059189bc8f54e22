import type { App } from "./app.js";
import { LyravineError } from "./errors.js";
import type { ListenConnection } from "./listen_connection.js";
import { emptyQueryState, type QueryState } from "./query_state.js";

/** The documents service of one app. */
export class Documents {
  private connection: ListenConnection | undefined;

  constructor(readonly app: App) {}

  /** The app's single WebSocket for listeners, opened by the first listen. */
  listenConnection(make: () => ListenConnection): ListenConnection {
    this.connection ??= make();
    return this.connection;
  }
}

/** A query over the documents directly in one collection. */
export class Query {
  readonly type: "query" | "collection" = "query";

  constructor(
    readonly db: Documents,
    readonly collectionPath: string,
    readonly state: QueryState,
  ) {}
}

export class CollectionReference extends Query {
  override readonly type = "collection";

  constructor(db: Documents, path: string) {
    super(db, path, emptyQueryState);
  }

  get path(): string {
    return this.collectionPath;
  }

  get id(): string {
    return lastSegment(this.collectionPath);
  }
}

export class DocumentReference {
  readonly type = "document";

  constructor(
    readonly db: Documents,
    readonly path: string,
  ) {}

  get id(): string {
    return lastSegment(this.path);
  }

  get parent(): CollectionReference {
    return new CollectionReference(this.db, this.path.slice(0, this.path.lastIndexOf("/")));
  }
}

function lastSegment(path: string): string {
  return path.slice(path.lastIndexOf("/") + 1);
}

/** Answers the documents service of the app, one per app. */
export function getDocuments(app: App): Documents {
  return app.component("documents", () => new Documents(app));
}

function joinPath(base: string, segments: readonly string[]): string[] {
  const parts = [base, ...segments].filter((s) => s !== "").flatMap((s) => s.split("/"));
  if (parts.some((part) => part === "")) {
    throw new LyravineError("invalid-argument", `path "${parts.join("/")}" has an empty segment`);
  }
  return parts;
}

const kAutoIdAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
const kAutoIdLength = 20;

/** A 20-character random id; rejection sampling keeps every character equally likely. */
export function autoId(): string {
  let id = "";
  const limit = 256 - (256 % kAutoIdAlphabet.length);
  while (id.length < kAutoIdLength) {
    for (const byte of crypto.getRandomValues(new Uint8Array(kAutoIdLength * 2))) {
      if (byte < limit && id.length < kAutoIdLength) id += kAutoIdAlphabet[byte % 62];
    }
  }
  return id;
}

export function doc(
  parent: Documents | CollectionReference | DocumentReference,
  ...segments: string[]
): DocumentReference {
  if (parent instanceof CollectionReference && segments.length === 0) segments = [autoId()];
  const base = parent instanceof Documents ? "" : parent.path;
  const parts = joinPath(base, segments);
  if (parts.length % 2 !== 0) {
    throw new LyravineError("invalid-argument", `"${parts.join("/")}" is not a document path`);
  }
  const db = parent instanceof Documents ? parent : parent.db;
  return new DocumentReference(db, parts.join("/"));
}

export function collection(
  parent: Documents | DocumentReference | CollectionReference,
  ...segments: string[]
): CollectionReference {
  const base = parent instanceof Documents ? "" : parent.path;
  const parts = joinPath(base, segments);
  if (parts.length % 2 !== 1) {
    throw new LyravineError("invalid-argument", `"${parts.join("/")}" is not a collection path`);
  }
  const db = parent instanceof Documents ? parent : parent.db;
  return new CollectionReference(db, parts.join("/"));
}

/** The URL path of a resource, each segment percent-encoded on its own. */
export function resourceUrl(path: string): string {
  return "/v1/documents/" + path.split("/").map(encodeURIComponent).join("/");
}
