import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import type { TestProject } from "vitest/node";

import { serverBinary, waitForPort } from "./server";

declare module "vitest" {
  export interface ProvidedContext {
    serviceUrl: string;
  }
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
