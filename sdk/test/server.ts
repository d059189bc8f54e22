import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { type RunningServer, startServer } from "@lyravine/test-support";
import { afterAll, beforeAll } from "vitest";
import { WebSocket } from "ws";

import { type App, createApp, type WebSocketConstructor } from "../src/index.js";

/** A real lyravine-server on 127.0.0.1 with its own data directory, for one test file. */
export class TestServer {
  private running: RunningServer | undefined;
  port = 0;

  private constructor(
    readonly dataDir: string,
    private readonly openRules: boolean,
  ) {}

  /**
   * `openRules` (the default) lets every client read and write every document, for tests of
   * the engine with made-up collections; pass false to test the access rules themselves.
   */
  static async start({ openRules = true }: { openRules?: boolean } = {}): Promise<TestServer> {
    const server = new TestServer(mkdtempSync(join(tmpdir(), "lyravine-sdk-")), openRules);
    await server.launch(0);
    return server;
  }

  get url(): string {
    return `http://127.0.0.1:${this.port}`;
  }

  /** An app of its own for each caller, with the `ws` WebSocket that Node 20 lacks. */
  app(): App {
    return createApp({
      serviceUrl: this.url,
      webSocket: WebSocket as unknown as WebSocketConstructor,
    });
  }

  /** Starts again on the same port and data directory. */
  async restart(): Promise<void> {
    await this.stop();
    await this.launch(this.port);
  }

  async stop(): Promise<void> {
    const running = this.running;
    this.running = undefined;
    await running?.stop();
  }

  async destroy(): Promise<void> {
    await this.stop();
    rmSync(this.dataDir, { recursive: true, force: true });
  }

  private async launch(port: number): Promise<void> {
    const args = this.openRules ? ["--open-rules"] : [];
    this.running = await startServer({
      dataDir: this.dataDir,
      listen: `127.0.0.1:${port}`,
      args,
    });
    this.port = this.running.port;
  }
}

/** Collects values pushed by a callback and lets a test wait for the next ones. */
export class Inbox<T> {
  private readonly items: T[] = [];
  private waiter: (() => void) | undefined;

  push = (item: T): void => {
    this.items.push(item);
    this.waiter?.();
  };

  async next(timeoutMs = 5000): Promise<T> {
    const deadline = Date.now() + timeoutMs;
    while (this.items.length === 0) {
      const remaining = deadline - Date.now();
      if (remaining <= 0) throw new Error("timed out waiting for a value");
      await new Promise<void>((resolve) => {
        const timer = setTimeout(resolve, remaining);
        this.waiter = () => {
          clearTimeout(timer);
          resolve();
        };
      });
      this.waiter = undefined;
    }
    return this.items.shift() as T;
  }
}

/**
 * Starts one server before the calling test file's tests and destroys it after them;
 * `onStart` receives it, to make the file's handles.
 */
export function useTestServer(
  onStart: (server: TestServer) => void,
  options: { openRules?: boolean } = {},
): void {
  let server: TestServer | undefined;
  beforeAll(async () => {
    server = await TestServer.start(options);
    onStart(server);
  });
  afterAll(async () => {
    await server?.destroy();
  });
}
