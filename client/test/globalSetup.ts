import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { startServer } from "@lyravine/test-support";
import type { TestProject } from "vitest/node";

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
  // Believes the local address's X-Forwarded-For, so each test file can sign up from an address
  // of its own (see setup.ts) instead of all files sharing one sign-up throttle.
  const server = await startServer({ dataDir, args: ["--trusted-proxy", "127.0.0.1"] });
  project.provide("serviceUrl", server.url);
  return async () => {
    await server.stop();
    rmSync(dataDir, { recursive: true, force: true });
  };
}
