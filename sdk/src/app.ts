import { errorFromBody, LyravineError } from "./errors.js";

/** The part of the browser's WebSocket that the listeners use; the `ws` package fits too. */
export interface WebSocketLike {
  onopen: ((event: unknown) => void) | null;
  onmessage: ((event: { data: unknown }) => void) | null;
  onclose: ((event: unknown) => void) | null;
  onerror: ((event: unknown) => void) | null;
  send(data: string): void;
  close(): void;
}

export type WebSocketConstructor = new (url: string) => WebSocketLike;

/** The part of the browser's `Storage` (e.g. `localStorage`) that keeps the session. */
export interface KeyValueStore {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

export type FetchFunction = (input: string, init?: RequestInit) => Promise<Response>;

export interface AppOptions {
  serviceUrl?: string;
  /** Needed where the runtime has no global WebSocket (Node 20). */
  webSocket?: WebSocketConstructor;
  /**
   * Where the signed-in session survives a reload; `localStorage` when the page has one,
   * otherwise memory only.
   */
  persistence?: KeyValueStore;
  /** Every HTTP request goes through this; tests pass one that fails on purpose. */
  fetch?: FetchFunction;
}

/** A request body and the identity to send it with; `idToken: null` sends none. */
export interface RequestOptions {
  method: "GET" | "POST";
  body?: BodyInit | null;
  headers?: Record<string, string>;
  idToken?: string | null;
  signal?: AbortSignal;
}

/** What the service answered: its HTTP status and its body as JSON (undefined when none). */
export interface ServiceAnswer {
  status: number;
  ok: boolean;
  body: unknown;
}

type IdTokenListener = (idToken: string | null) => void;

export const kDefaultServiceUrl = "http://127.0.0.1:8787";

/** Keeps values for the life of the page, for runtimes without `localStorage`. */
export class MemoryStore implements KeyValueStore {
  private readonly values = new Map<string, string>();

  getItem(key: string): string | null {
    return this.values.get(key) ?? null;
  }

  setItem(key: string, value: string): void {
    this.values.set(key, value);
  }

  removeItem(key: string): void {
    this.values.delete(key);
  }
}

function defaultPersistence(): KeyValueStore {
  const global = (globalThis as { localStorage?: KeyValueStore }).localStorage;
  return global ?? new MemoryStore();
}

/** One connection to the service: its address, how to reach it and who is calling. */
export class App {
  readonly serviceUrl: string;
  readonly webSocket: WebSocketConstructor | undefined;
  readonly persistence: KeyValueStore;
  readonly fetch: FetchFunction;
  private readonly components = new Map<string, unknown>();
  private idTokenSource: (() => Promise<string | null>) | undefined;
  private readonly idTokenListeners = new Set<IdTokenListener>();

  constructor(options: AppOptions) {
    this.serviceUrl = (options.serviceUrl ?? kDefaultServiceUrl).replace(/\/+$/, "");
    const global = (globalThis as { WebSocket?: WebSocketConstructor }).WebSocket;
    this.webSocket = options.webSocket ?? global;
    this.persistence = options.persistence ?? defaultPersistence();
    this.fetch = options.fetch ?? ((input, init) => globalThis.fetch(input, init));
  }

  /** Returns the app's single instance of a component, made on first use. */
  component<T>(name: string, make: () => T): T {
    if (!this.components.has(name)) this.components.set(name, make());
    return this.components.get(name) as T;
  }

  /** Installs where the signed-in user's ID token comes from; the accounts module does this. */
  setIdTokenSource(source: () => Promise<string | null>): void {
    this.idTokenSource = source;
  }

  /** The signed-in user's current ID token (refreshed when due), or null when signed out. */
  async idToken(): Promise<string | null> {
    return this.idTokenSource ? this.idTokenSource() : null;
  }

  /** Calls `listener` with every new ID token, and with null after a sign-out. */
  onIdTokenChange(listener: IdTokenListener): () => void {
    this.idTokenListeners.add(listener);
    return () => this.idTokenListeners.delete(listener);
  }

  announceIdToken(idToken: string | null): void {
    for (const listener of [...this.idTokenListeners]) listener(idToken);
  }

  /** The headers that identify the caller: a bearer token when someone is signed in. */
  async authorization(idToken?: string | null): Promise<Record<string, string>> {
    const token = idToken === undefined ? await this.idToken() : idToken;
    return token === null ? {} : { Authorization: `Bearer ${token}` };
  }

  /**
   * The one way a request reaches the service: sent as the signed-in user (if any), answered
   * with its status and parsed JSON body whatever the status. Rejects only when the service
   * cannot be reached, with code "unavailable".
   */
  async exchange(path: string, options: RequestOptions): Promise<ServiceAnswer> {
    const headers = { ...options.headers, ...(await this.authorization(options.idToken)) };
    let response: Response;
    let text: string;
    try {
      response = await this.fetch(this.serviceUrl + path, {
        method: options.method,
        headers,
        body: options.body ?? null,
        signal: options.signal ?? null,
      });
      text = await response.text();
    } catch (cause) {
      throw new LyravineError("unavailable", `cannot reach ${this.serviceUrl}: ${String(cause)}`);
    }
    let body: unknown = undefined;
    try {
      body = text === "" ? undefined : JSON.parse(text);
    } catch {
      body = undefined;
    }
    return { status: response.status, ok: response.ok, body };
  }

  /** Sends a request and answers the parsed JSON body, or rejects with the service's error. */
  async send(path: string, options: RequestOptions): Promise<unknown> {
    const answer = await this.exchange(path, options);
    if (!answer.ok) throw errorFromBody(answer.status, answer.body);
    return answer.body;
  }

  /** Sends a JSON request as the signed-in user (if any) and answers the parsed JSON body. */
  async request(method: "GET" | "POST", path: string, body?: unknown): Promise<unknown> {
    return this.send(path, {
      method,
      headers: body === undefined ? {} : { "Content-Type": "application/json" },
      body: body === undefined ? null : JSON.stringify(body),
    });
  }
}

let theApp: App | undefined;

/** Creates the page's app; a page has one, so a second call answers the first. */
export function initializeApp(options: AppOptions = {}): App {
  theApp ??= new App(options);
  return theApp;
}

/** Creates an app that is not the page's: for programs and tests that talk to several servers. */
export function createApp(options: AppOptions = {}): App {
  return new App(options);
}
