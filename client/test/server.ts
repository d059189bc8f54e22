import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { type RunningServer, serverBinary, startServer } from "@lyravine/test-support";

/**
 * Operator commands on a data directory; they act with service rights and need the server
 * stopped, so a seeded server runs them all before it starts.
 */
export class Operator {
  constructor(readonly dataDir: string) {}

  run(args: string[], input?: string): string {
    return execFileSync(serverBinary(), [...args, "--data", this.dataDir], {
      input: input ?? "",
      encoding: "utf8",
    });
  }

  /** Makes an account and answers its uid. */
  addUser(email: string, password: string): string {
    const { uid } = JSON.parse(this.run(["users", "add", email], `${password}\n`)) as {
      uid: string;
    };
    return uid;
  }

  /** Writes a document; `fields` in the service's typed JSON. */
  setDoc(path: string, fields: object): void {
    this.run(["docs", "set", path, JSON.stringify(fields)]);
  }
}

/** A real server with the product's access rules, for a test file that needs records seeded. */
export class SeededServer {
  private constructor(
    private running: RunningServer,
    private readonly dataDir: string,
  ) {}

  static async start(seed: (operator: Operator) => void): Promise<SeededServer> {
    const dataDir = mkdtempSync(join(tmpdir(), "lyravine-client-seeded-"));
    seed(new Operator(dataDir));
    return new SeededServer(await startServer({ dataDir }), dataDir);
  }

  get url(): string {
    return this.running.url;
  }

  /**
   * Stops the server, runs `write` with operator rights and starts it again at the same address,
   * as when another service writes while a page waits.
   */
  async whileStopped(write: (operator: Operator) => void): Promise<void> {
    const { port } = this.running;
    await this.running.stop();
    write(new Operator(this.dataDir));
    this.running = await startServer({ dataDir: this.dataDir, listen: `127.0.0.1:${port}` });
  }

  async stop(): Promise<void> {
    await this.running.stop();
    rmSync(this.dataDir, { recursive: true, force: true });
  }
}
