import { createHash, randomBytes } from "node:crypto";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

import { freePort, run, serverBinary, startServer } from "@lyravine/test-support";
import type { TestProject } from "vitest/node";

import { kFlaggedPicture } from "./pictures";
import { type DemoAccount, kGatePassword, type Site } from "./site";

const kRepoRoot = fileURLToPath(new URL("../../", import.meta.url));

/**
 * Builds the client for the browser tests: it calls the service at the page's own origin (an
 * empty service address makes every request relative) and keeps a gate hash of its own.
 */
async function buildClient(outDir: string): Promise<void> {
  const salt = randomBytes(16).toString("hex");
  const env = {
    ...process.env,
    VITE_SERVICE_URL: "",
    VITE_AVATAR_URL: "/avatar/",
    VITE_IP_ECHO_URL: "/ip?format=json",
    VITE_GATE_PASSWORD_SALT: salt,
    VITE_GATE_PASSWORD_SHA256: createHash("sha256")
      .update(salt + kGatePassword)
      .digest("hex"),
  };
  const args = ["run", "build", "--workspace", "client", "--", "--outDir", outDir];
  await run("npm", [...args, "--emptyOutDir"], { cwd: kRepoRoot, env });
}

function demoAccounts(seedOutput: string): Pick<Site, "listener" | "artist" | "people"> {
  const lines = seedOutput
    .split("\n")
    .filter((line) => line.trim() !== "")
    .map((line) => JSON.parse(line) as Partial<DemoAccount> & { account?: string });
  const find = (kind: string): DemoAccount => {
    const line = lines.find((entry) => entry.account === kind);
    if (!line?.email || !line.password || !line.uid) throw new Error(`seed printed no ${kind}`);
    return { email: line.email, password: line.password, uid: line.uid };
  };
  const people = lines.flatMap(({ email, password, uid }) =>
    email && password && uid ? [{ email, password, uid }] : [],
  );
  return { listener: find("listener"), artist: find("artist"), people };
}

/**
 * One server for the whole run, serving the e2e build of the client from a temporary data
 * directory with the demo data and a picture the image check refuses.
 */
export default async function setup(project: TestProject): Promise<() => Promise<void>> {
  const workDir = mkdtempSync(join(tmpdir(), "lyravine-e2e-"));
  const appDir = join(workDir, "app");
  const dataDir = join(workDir, "data");
  const picture = join(workDir, "flagged.png");
  try {
    await buildClient(appDir);
    // The seed must know the service's address before the service starts, because the demo
    // songs store absolute download addresses.
    const baseUrl = `http://127.0.0.1:${await freePort()}`;
    const seed = ["seed", "--demo", "--data", dataDir, "--public-url", baseUrl];
    const accounts = demoAccounts(await run(serverBinary(), seed));
    writeFileSync(picture, kFlaggedPicture);
    await run(serverBinary(), [
      "moderation",
      "add",
      picture,
      "--adult",
      "VERY_LIKELY",
      "--data",
      dataDir,
    ]);
    // The pages it serves call it from its own origin.
    const server = await startServer({
      dataDir,
      listen: new URL(baseUrl).host,
      args: ["--app", appDir],
    });
    project.provide("site", { baseUrl, ...accounts });
    return async () => {
      await server.stop();
      rmSync(workDir, { recursive: true, force: true });
    };
  } catch (failure) {
    rmSync(workDir, { recursive: true, force: true });
    throw failure;
  }
}
