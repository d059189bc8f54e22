import { spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

import type { TestProject } from "vitest/node";

declare module "vitest" {
  export interface ProvidedContext {
    serviceUrl: string;
  }
}

const kStartTimeoutMs = 10000;

function serverBinary(): string {
  return (
    process.env["LYRAVINE_SERVER_BIN"] ??
    fileURLToPath(new URL("../../build/bin/lyravine-server", import.meta.url))
  );
}

function waitForPort(child: ChildProcess): Promise<number> {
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

/**
 * One real lyravine-server with the product's access rules and a temporary data directory for
 * the whole run; every test file reaches it through the provided `serviceUrl`.
 */
export default async function setup(project: TestProject): Promise<() => Promise<void>> {
  const dataDir = mkdtempSync(join(tmpdir(), "lyravine-client-"));
  const child = spawn(serverBinary(), ["serve", "--data", dataDir, "--listen", "127.0.0.1:0"], {
    stdio: ["ignore", "pipe", "inherit"],
  });
  const port = await waitForPort(child);
  project.provide("serviceUrl", `http://127.0.0.1:${port}`);
  return async () => {
    if (child.exitCode === null) {
      await new Promise<void>((done) => {
        child.once("exit", () => done());
        child.kill("SIGTERM");
      });
    }
    rmSync(dataDir, { recursive: true, force: true });
  };
}
