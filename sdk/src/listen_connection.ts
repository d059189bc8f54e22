import type { App, WebSocketLike } from "./app.js";
import { LyravineError } from "./errors.js";

/** A server message about one listen. */
export interface ListenMessage {
  type: "snapshot" | "error";
  id: number | null;
  code?: string;
  message?: string;
  [key: string]: unknown;
}

export interface ListenHandler {
  target: Record<string, unknown>;
  onSnapshot(message: ListenMessage): void;
  onError(error: LyravineError): void;
}

const kFirstReconnectDelayMs = 100;
const kMaxReconnectDelayMs = 5000;

/**
 * The app's one WebSocket, shared by every listen. After a drop it reconnects with growing
 * delays and listens again to everything still active; it closes once no listen remains.
 */
export class ListenConnection {
  private socket: WebSocketLike | undefined;
  private isOpen = false;
  private nextId = 1;
  private reconnectDelay = kFirstReconnectDelayMs;
  private reconnectTimer: ReturnType<typeof setTimeout> | undefined;
  private readonly listens = new Map<number, ListenHandler>();
  /** A token announced while the socket was still opening: newer than one being fetched. */
  private announcedWhileOpening: { idToken: string | null } | undefined;

  constructor(private readonly app: App) {
    app.onIdTokenChange((idToken) => {
      if (this.isOpen) {
        this.send({ type: "auth", token: idToken });
      } else {
        this.announcedWhileOpening = { idToken };
      }
    });
  }

  listen(handler: ListenHandler): number {
    const id = this.nextId++;
    this.listens.set(id, handler);
    if (this.isOpen) {
      this.send({ type: "listen", id, target: handler.target });
    } else if (!this.socket && !this.reconnectTimer) {
      this.connect();
    }
    return id;
  }

  unlisten(id: number): void {
    if (!this.listens.delete(id)) return;
    if (this.isOpen) this.send({ type: "unlisten", id });
    if (this.listens.size === 0) this.shutDown();
  }

  private connect(): void {
    const WebSocketImpl = this.app.webSocket;
    if (!WebSocketImpl) {
      this.failAll(new LyravineError("failed-precondition", "no WebSocket: pass one to the app"));
      return;
    }
    const url = this.app.serviceUrl.replace(/^http/, "ws") + "/v1/listen";
    const socket = new WebSocketImpl(url);
    this.socket = socket;
    this.announcedWhileOpening = undefined;
    socket.onopen = () => void this.start(socket);
    socket.onmessage = (event) => this.receive(String(event.data));
    // A failed connection also closes, and the close handler reconnects; a handler here keeps
    // Node's `ws` from raising the error as unhandled.
    socket.onerror = () => undefined;
    socket.onclose = () => {
      if (this.socket !== socket) return;
      this.socket = undefined;
      this.isOpen = false;
      if (this.listens.size > 0) this.scheduleReconnect();
    };
  }

  /**
   * Identifies the caller before any listen, so that every listen of the connection, the
   * ones resent after a reconnect included, runs as the signed-in user.
   */
  private async start(socket: WebSocketLike): Promise<void> {
    let idToken: string | null;
    try {
      idToken = await this.app.idToken();
    } catch {
      idToken = null;
    }
    if (this.socket !== socket) return;
    if (this.announcedWhileOpening) idToken = this.announcedWhileOpening.idToken;
    this.isOpen = true;
    this.reconnectDelay = kFirstReconnectDelayMs;
    if (idToken !== null) this.send({ type: "auth", token: idToken });
    for (const [id, handler] of this.listens) {
      this.send({ type: "listen", id, target: handler.target });
    }
  }

  private scheduleReconnect(): void {
    const delay = this.reconnectDelay;
    this.reconnectDelay = Math.min(kMaxReconnectDelayMs, delay * 2);
    this.reconnectTimer = setTimeout(() => {
      this.reconnectTimer = undefined;
      if (this.listens.size > 0) this.connect();
    }, delay);
  }

  private receive(text: string): void {
    let message: ListenMessage;
    try {
      message = JSON.parse(text) as ListenMessage;
    } catch {
      return;
    }
    if (message.id === null) {
      // Only a refused auth message or a bug of ours gets an error without a listen id.
      if (message.type === "error") {
        console.warn(`[lyravine] the listen connection refused a message: ${message.code}`);
      }
      return;
    }
    const handler = this.listens.get(message.id);
    if (!handler) return;
    if (message.type === "snapshot") {
      handler.onSnapshot(message);
    } else if (message.type === "error") {
      this.listens.delete(message.id);
      handler.onError(new LyravineError(message.code ?? "internal", message.message ?? ""));
      if (this.listens.size === 0) this.shutDown();
    }
  }

  private failAll(error: LyravineError): void {
    const handlers = [...this.listens.values()];
    this.listens.clear();
    handlers.forEach((handler) => handler.onError(error));
  }

  private shutDown(): void {
    clearTimeout(this.reconnectTimer);
    this.reconnectTimer = undefined;
    const socket = this.socket;
    this.socket = undefined;
    this.isOpen = false;
    socket?.close();
  }

  private send(message: Record<string, unknown>): void {
    this.socket?.send(JSON.stringify(message));
  }
}
