// What the client benchmarks share: a client build that calls the service at its own origin
// behind a gate password of our own, the operator commands, the demo data, signing in, medians.
import { execFileSync } from "node:child_process";
import { createHash, randomBytes } from "node:crypto";
import { join } from "node:path";

export const kGatePassword = "bench-gate";

const repoRoot = new URL("../../", import.meta.url).pathname;

export function serverIn(buildDir) {
  return join(buildDir, "bin", "lyravine-server");
}

/** Runs an operator command of `server` on `dataDir`; answers its standard output. */
export function operator(server, dataDir, args) {
  return execFileSync(server, [...args, "--data", dataDir], { encoding: "utf8" });
}

/** The demo data; answers the JSON lines `seed --demo` prints (accounts with passwords). */
export function seedDemo(server, dataDir) {
  return operator(server, dataDir, ["seed", "--demo"])
    .split("\n")
    .filter((line) => line.trim() !== "")
    .map((line) => JSON.parse(line));
}

/** Builds the client into `outDir`, calling the service at the page's own origin. */
export function buildClient(outDir) {
  const salt = randomBytes(16).toString("hex");
  const env = {
    ...process.env,
    VITE_SERVICE_URL: "",
    VITE_GATE_PASSWORD_SALT: salt,
    VITE_GATE_PASSWORD_SHA256: createHash("sha256")
      .update(salt + kGatePassword)
      .digest("hex"),
  };
  execFileSync(
    "npm",
    ["run", "build", "--workspace", "client", "--", "--outDir", outDir, "--emptyOutDir"],
    { cwd: repoRoot, env, stdio: "ignore" },
  );
}

/** Opens the app at `baseUrl`, passes the gate and signs `account` in; waits for the feed. */
export async function signInPage(page, baseUrl, account) {
  await page.goto(`${baseUrl}/`);
  await page.getByPlaceholder("Enter Password").fill(kGatePassword);
  await page.getByRole("button", { name: "Unlock" }).click();
  await page.getByPlaceholder("E-Mail").fill(account.email);
  await page.getByPlaceholder("Passwort").fill(account.password);
  await page.getByRole("button", { name: "Login" }).click();
  await page.waitForURL((url) => url.hash === "#/feed");
}

export function median(times) {
  const sorted = [...times].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 === 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}
