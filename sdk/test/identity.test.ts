import { describe, expect, it } from "vitest";
import { WebSocket } from "ws";

import {
  type App,
  createApp,
  createUserWithEmailAndPassword,
  doc,
  type DocumentSnapshot,
  getAuth,
  getDoc,
  getDocuments,
  getFunctions,
  httpsCallable,
  onSnapshot,
  signOut,
  type WebSocketConstructor,
  type WebSocketLike,
} from "../src/index.js";

import { Inbox, type TestServer, useTestServer } from "./server.js";

let server: TestServer;

useTestServer((started) => {
  server = started;
});

/** A `ws` socket that also records every message the app sends. */
function recordingSocket(sent: Inbox<Record<string, unknown>>): WebSocketConstructor {
  return class RecordingSocket implements WebSocketLike {
    onopen: ((event: unknown) => void) | null = null;
    onmessage: ((event: { data: unknown }) => void) | null = null;
    onclose: ((event: unknown) => void) | null = null;
    onerror: ((event: unknown) => void) | null = null;
    private readonly socket: WebSocket;

    constructor(url: string) {
      this.socket = new WebSocket(url);
      this.socket.onopen = (event) => this.onopen?.(event);
      this.socket.onmessage = (event) => this.onmessage?.(event);
      this.socket.onclose = (event) => this.onclose?.(event);
      this.socket.onerror = (event) => this.onerror?.(event);
    }

    send(data: string): void {
      sent.push(JSON.parse(data) as Record<string, unknown>);
      this.socket.send(data);
    }

    close(): void {
      this.socket.close();
    }
  };
}

interface Sent {
  url: string;
  authorization: string | null;
}

/** An app whose requests and listen messages the test can read. */
function recordingApp(): { app: App; requests: Sent[]; messages: Inbox<Record<string, unknown>> } {
  const requests: Sent[] = [];
  const messages = new Inbox<Record<string, unknown>>();
  const app = createApp({
    serviceUrl: server.url,
    webSocket: recordingSocket(messages),
    fetch: (url, init) => {
      const headers = new Headers(init?.headers);
      requests.push({ url, authorization: headers.get("Authorization") });
      return fetch(url, init);
    },
  });
  return { app, requests, messages };
}

let accountCount = 0;

async function signUp(app: App): Promise<{ uid: string; token: string }> {
  const email = `identity${++accountCount}@example.org`;
  const { user } = await createUserWithEmailAndPassword(getAuth(app), email, "secret-1");
  return { uid: user.uid, token: await user.getIdToken() };
}

describe("identity", () => {
  it("sends the ID token with document and function requests while signed in", async () => {
    const { app, requests } = recordingApp();
    const { token } = await signUp(app);
    const call = httpsCallable(getFunctions(app), "noSuchFunction");
    await getDoc(doc(getDocuments(app), "open", "one")).catch(() => undefined);
    await call({}).catch(() => undefined);
    await signOut(getAuth(app));
    await getDoc(doc(getDocuments(app), "open", "one")).catch(() => undefined);

    const seen = requests
      .filter((r) => !r.url.includes("/auth/v1/"))
      .map((r) => [new URL(r.url).pathname, r.authorization]);
    expect(seen).toEqual([
      ["/v1/documents/open/one", `Bearer ${token}`],
      ["/functions/europe-west3/noSuchFunction", `Bearer ${token}`],
      ["/v1/documents/open/one", null],
    ]);
  });

  it("identifies the listen connection first, after sign-out and after a reconnect", async () => {
    const { app, messages } = recordingApp();
    const { token } = await signUp(app);
    const snapshots = new Inbox<DocumentSnapshot>();
    const stop = onSnapshot(doc(getDocuments(app), "open", "two"), snapshots.push);
    expect(await messages.next()).toEqual({ type: "auth", token });
    expect((await messages.next())["type"]).toBe("listen");
    await snapshots.next();

    await signOut(getAuth(app));
    expect(await messages.next()).toEqual({ type: "auth", token: null });
    const { token: second } = await signUp(app);
    expect(await messages.next()).toEqual({ type: "auth", token: second });

    await server.restart();
    expect(await messages.next(10000)).toEqual({ type: "auth", token: second });
    expect((await messages.next())["type"]).toBe("listen");
    stop();
  });
});
