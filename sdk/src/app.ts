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

export interface AppOptions {
  serviceUrl?: string;
  /** Needed where the runtime has no global WebSocket (Node 20). */
  webSocket?: WebSocketConstructor;
}

export const kDefaultServiceUrl = "http://127.0.0.1:8787";

/** One connection to the service: its address and how to reach it. */
export class App {
  readonly serviceUrl: string;
  readonly webSocket: WebSocketConstructor | undefined;
  private readonly components = new Map<string, unknown>();

  constructor(options: AppOptions) {
    this.serviceUrl = (options.serviceUrl ?? kDefaultServiceUrl).replace(/\/+$/, "");
    const global = (globalThis as { WebSocket?: WebSocketConstructor }).WebSocket;
    this.webSocket = options.webSocket ?? global;
  }

  /** Returns the app's single instance of a component, made on first use. */
  component<T>(name: string, make: () => T): T {
    if (!this.components.has(name)) this.components.set(name, make());
    return this.components.get(name) as T;
  }

  /** Sends a JSON request and answers the parsed JSON body, or rejects with the service's error. */
  async request(method: "GET" | "POST", path: string, body?: unknown): Promise<unknown> {
    let response: Response;
    try {
      response = await fetch(this.serviceUrl + path, {
        method,
        headers: body === undefined ? {} : { "Content-Type": "application/json" },
        body: body === undefined ? null : JSON.stringify(body),
      });
    } catch (cause) {
      throw new LyravineError("unavailable", `cannot reach ${this.serviceUrl}: ${String(cause)}`);
    }
    const text = await response.text();
    let parsed: unknown = undefined;
    try {
      parsed = text === "" ? undefined : JSON.parse(text);
    } catch {
      parsed = undefined;
    }
    if (!response.ok) throw errorFromBody(response.status, parsed);
    return parsed;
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
