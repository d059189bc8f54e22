import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const kStartTimeoutMs = 10000;

/** The server binary: $LYRAVINE_SERVER_BIN, else the one `make build` makes. */
export function serverBinary(): string {
  return (
    process.env["LYRAVINE_SERVER_BIN"] ??
    join(import.meta.dirname, "../../build/bin/lyravine-server")
  );
}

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

/** The port a starting server prints in its "listening on" line. */
export function waitForPort(child: ChildProcess): Promise<number> {
  return new Promise((done, fail) => {
    const timer = setTimeout(() => fail(new Error("server did not start")), kStartTimeoutMs);
    let output = "";
    child.stdout?.on("data", (chunk: Buffer) => {
      output += chunk.toString();
      const match = /listening on [^:\s]+:(\d+)/.exec(output);
      if (match?.[1]) {
        clearTimeout(timer);
        done(Number(match[1]));
      }
    });
    child.once("exit", (code) => {
      clearTimeout(timer);
      fail(new Error(`server exited with ${code}`));
    });
  });
}

/** A real server with the product's access rules, for a test file that needs records seeded. */
export class SeededServer {
  private constructor(
    private readonly child: ChildProcess,
    private readonly dataDir: string,
    readonly url: string,
  ) {}

  static async start(seed: (operator: Operator) => void): Promise<SeededServer> {
    const dataDir = mkdtempSync(join(tmpdir(), "lyravine-client-seeded-"));
    seed(new Operator(dataDir));
    const child = spawn(serverBinary(), ["serve", "--data", dataDir, "--listen", "127.0.0.1:0"], {
      stdio: ["ignore", "pipe", "inherit"],
    });
    const port = await waitForPort(child);
    return new SeededServer(child, dataDir, `http://127.0.0.1:${port}`);
  }

  async stop(): Promise<void> {
    if (this.child.exitCode === null) {
      await new Promise<void>((done) => {
        this.child.once("exit", () => done());
        this.child.kill("SIGTERM");
      });
    }
    rmSync(this.dataDir, { recursive: true, force: true });
  }
}
