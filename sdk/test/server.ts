import { spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll } from "vitest";
import { WebSocket } from "ws";
import { createApp, type App, type WebSocketConstructor } from "../src/index.js";

const kStartTimeoutMs = 10000;

function serverBinary(): string {
  return (
    process.env["LYRAVINE_SERVER_BIN"] ??
    fileURLToPath(new URL("../../build/bin/lyravine-server", import.meta.url))
  );
}

/** A real lyravine-server on 127.0.0.1 with its own data directory, for one test file. */
export class TestServer {
  private process: ChildProcess | undefined;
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
    const child = this.process;
    this.process = undefined;
    if (!child || child.exitCode !== null) return;
    await new Promise<void>((done) => {
      child.once("exit", () => done());
      child.kill("SIGTERM");
    });
  }

  async destroy(): Promise<void> {
    await this.stop();
    rmSync(this.dataDir, { recursive: true, force: true });
  }

  private launch(port: number): Promise<void> {
    const args = ["serve", "--data", this.dataDir, "--listen", `127.0.0.1:${port}`];
    if (this.openRules) args.push("--open-rules");
    const child = spawn(serverBinary(), args, { stdio: ["ignore", "pipe", "inherit"] });
    this.process = child;
    return new Promise((done, fail) => {
      const timer = setTimeout(() => fail(new Error("server did not start")), kStartTimeoutMs);
      let output = "";
      child.stdout?.on("data", (chunk: Buffer) => {
        output += chunk.toString();
        const match = /listening on [^:\s]+:(\d+)/.exec(output);
        if (match?.[1]) {
          clearTimeout(timer);
          this.port = Number(match[1]);
          done();
        }
      });
      child.once("exit", (code) => {
        clearTimeout(timer);
        fail(new Error(`server exited with ${code}`));
      });
    });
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
