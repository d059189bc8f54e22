// What the client benchmarks share: a client build that calls the service at its own origin
// behind a gate password of our own, the operator commands, the demo data, records written
// while the rules are open, signing in, timing a route change against reads sent from the
// page, the work directory and browser of a run, medians and the result line.
/* global window, document, fetch, MutationObserver -- used by the functions run in the page */
import { execFileSync } from "node:child_process";
import { createHash, randomBytes } from "node:crypto";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import {
  createApp,
  createUserWithEmailAndPassword,
  doc,
  getAuth,
  getDocuments,
  writeBatch,
} from "@lyravine/sdk";
import { launchChromium, startServer } from "@lyravine/test-support";

export const kGatePassword = "bench-gate";
// Runs of each side per benchmark, after one warm-up of each.
export const kRuns = 20;
// How long a view may take before the run counts as failed.
const kWaitMs = 30_000;
const kBatchWrites = 500;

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

/**
 * Creates `accounts` on a service on `dataDir` whose rules are open, then writes the records
 * `recordsOf(...uids)` answers ([path segments, fields] pairs) in batches. Open rules let a
 * benchmark write what only the service writes otherwise (follow, support and notification
 * records, songs of other artists). Answers the uids in the order of `accounts`.
 */
export async function fillWithOpenRules(server, dataDir, accounts, recordsOf) {
  const open = await startServer({ binary: server, dataDir, args: ["--open-rules"] });
  try {
    const app = createApp({ serviceUrl: open.url });
    const auth = getAuth(app);
    const uids = [];
    for (const { email, password } of accounts) {
      uids.push((await createUserWithEmailAndPassword(auth, email, password)).user.uid);
    }
    const db = getDocuments(app);
    const records = recordsOf(...uids);
    for (let first = 0; first < records.length; first += kBatchWrites) {
      const batch = writeBatch(db);
      for (const [path, fields] of records.slice(first, first + kBatchWrites)) {
        batch.set(doc(db, ...path), fields);
      }
      await batch.commit();
    }
    return uids;
  } finally {
    await open.stop();
  }
}

/**
 * The time from a route change to `hash` until the page is complete, measured inside the page
 * from the dashboard. `missing(arg)` runs in the page after every change that `watch` adds to
 * the child lists of the body: it answers null once the view is complete, or else what is still
 * missing ("12 of 200 rows"), which the error names if the view is not complete in time.
 */
export async function routeChangeMs(page, { hash, missing, arg, watch = {} }) {
  await page.goto(page.url().replace(/#.*$/, "#/dashboard"));
  await page.getByRole("heading", { name: "Willkommen im Dashboard 🎉" }).waitFor();
  return page.evaluate(
    ({ target, missingSource, missingArg, observed, limitMs }) =>
      new Promise((done, fail) => {
        const stillMissing = new Function(`return (${missingSource})`)();
        const start = performance.now();
        const observer = new MutationObserver(() => {
          if (stillMissing(missingArg) !== null) return;
          observer.disconnect();
          clearTimeout(timer);
          done(performance.now() - start);
        });
        const timer = setTimeout(() => {
          observer.disconnect();
          fail(new Error(`${stillMissing(missingArg)} after ${limitMs} ms`));
        }, limitMs);
        observer.observe(document.body, { childList: true, subtree: true, ...observed });
        window.location.hash = target;
      }),
    {
      target: hash,
      missingSource: String(missing),
      missingArg: arg,
      observed: watch,
      limitMs: kWaitMs,
    },
  );
}

/** The signed-in session's ID token, for the requests a benchmark sends from the page itself. */
export function sessionToken(page) {
  return page.evaluate(() => {
    const key = Object.keys(window.localStorage).find((name) =>
      name.startsWith("lyravine/session/"),
    );
    return JSON.parse(window.localStorage.getItem(key)).idToken;
  });
}

/** The time to read the songs `ids` at once from the page with the session's token. */
export async function songReadsMs(page, ids) {
  return page.evaluate(
    async ({ songIds, idToken }) => {
      const headers = { Authorization: `Bearer ${idToken}` };
      const start = performance.now();
      const songs = await Promise.all(
        songIds.map(async (id) => {
          const answer = await fetch(`/v1/documents/songs/${id}`, { headers });
          if (!answer.ok) throw new Error(`songs/${id}: ${answer.status}`);
          return answer.json();
        }),
      );
      const absent = songIds.find((_, n) => !songs[n].exists);
      if (absent !== undefined) throw new Error(`songs/${absent} is missing`);
      return performance.now() - start;
    },
    { songIds: ids, idToken: await sessionToken(page) },
  );
}

/**
 * One warm-up of each, so that neither pays for first fetches, then `kRuns` runs of each in
 * turn, so that drift on a shared machine hits both alike. Answers both medians.
 */
export async function alternatingMedians(measured, baseline) {
  await measured();
  await baseline();
  const measuredTimes = [];
  const baselineTimes = [];
  for (let run = 0; run < kRuns; run++) {
    measuredTimes.push(await measured());
    baselineTimes.push(await baseline());
  }
  return [median(measuredTimes), median(baselineTimes)];
}

/** Prints the result line: both times, their ratio and the goal, if the benchmark has one. */
export function printRatio(name, ms, baselineName, baselineMs, goal) {
  console.log(
    `${name}: ${ms.toFixed(1)} ms | ${baselineName}: ${baselineMs.toFixed(1)} ms | ` +
      `ratio ${(ms / baselineMs).toFixed(3)}` +
      (goal === undefined ? "" : ` | goal ${goal}`),
  );
}

/**
 * Runs `body` with a fresh work directory, Chromium and the client built into it. `serve`
 * starts the service on `dataDir` serving that client (at most once). Afterwards the browser
 * and the service stop and the work directory goes, whether `body` succeeded or not.
 */
export async function withBuiltClient(name, server, body) {
  const work = mkdtempSync(join(tmpdir(), `lyravine-${name}-`));
  const dataDir = join(work, "data");
  const appDir = join(work, "app");
  let service;
  const browser = await launchChromium();
  try {
    buildClient(appDir);
    const serve = async (options = {}) => {
      service = await startServer({ binary: server, dataDir, ...options, args: ["--app", appDir] });
      return service;
    };
    await body({ work, dataDir, browser, serve });
  } finally {
    await browser.close();
    await service?.stop();
    rmSync(work, { recursive: true, force: true });
  }
}
