// The notifications overview of an artist with 1,000 notifications of each of the seven kinds:
// the time from opening "/notifications" to the seven rows with their totals, median of 20
// runs, against the seven count queries it needs, sent at once from the same page with the
// same session. The difference is the view's own work: the seen counters and the rendering.
//
// Usage: node bench/client/notifications-overview.mjs BUILD_DIR
/* global window, document, fetch, MutationObserver -- used by the functions run in the page */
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

import { buildClient, median, serverIn, signInPage } from "./support.mjs";

const kRuns = 20;
const kTags = [0, 1, 2, 3, 4, 5, 6];
const kPerTag = 1000;
const kBatchWrites = 500;
const kArtist = { email: "overview@bench.lyravine", password: "bench-password" };

const buildDir = process.argv[2] ?? "build";
const server = serverIn(buildDir);

// The service files some kinds itself, so the notifications go in while the rules are open.
// Answers the new account's uid.
async function fillNotifications(dataDir) {
  const open = await startServer({ binary: server, dataDir, args: ["--open-rules"] });
  try {
    const app = createApp({ serviceUrl: open.url });
    const { user } = await createUserWithEmailAndPassword(
      getAuth(app),
      kArtist.email,
      kArtist.password,
    );
    const artist = { uid: user.uid };
    const db = getDocuments(app);
    for (const tag of kTags) {
      for (let first = 0; first < kPerTag; first += kBatchWrites) {
        const batch = writeBatch(db);
        for (let n = first; n < first + kBatchWrites; n++) {
          const id = `bench-${tag}-${String(n).padStart(4, "0")}`;
          batch.set(doc(db, "users", artist.uid, "notifications", `${tag}`, `${tag}`, id), {
            id,
            senderUID: artist.uid,
            date: new Date(),
            tag,
            songID: "",
            artistID: artist.uid,
            hasSeen: false,
          });
        }
        await batch.commit();
      }
    }
    return artist.uid;
  } finally {
    await open.stop();
  }
}

async function overviewMs(page) {
  await page.goto(page.url().replace(/#.*$/, "#/dashboard"));
  await page.getByRole("heading", { name: "Willkommen im Dashboard 🎉" }).waitFor();
  // Timed inside the page, from the route change to the render that shows every total.
  return page.evaluate(
    (expected) =>
      new Promise((done) => {
        const shown = () => {
          const totals = [...document.querySelectorAll(".notifications-total")];
          return totals.length === 7 && totals.every((total) => total.textContent === expected);
        };
        const start = performance.now();
        const observer = new MutationObserver(() => {
          if (!shown()) return;
          observer.disconnect();
          done(performance.now() - start);
        });
        observer.observe(document.body, { childList: true, subtree: true, characterData: true });
        window.location.hash = "#/notifications";
      }),
    String(kPerTag),
  );
}

function countQueriesMs(page, uid) {
  return page.evaluate(
    async ({ owner, tags, expected }) => {
      const key = Object.keys(window.localStorage).find((name) =>
        name.startsWith("lyravine/session/"),
      );
      const { idToken } = JSON.parse(window.localStorage.getItem(key));
      const start = performance.now();
      const counts = await Promise.all(
        tags.map(async (tag) => {
          const answer = await fetch("/v1/count", {
            method: "POST",
            headers: { "Content-Type": "application/json", Authorization: `Bearer ${idToken}` },
            body: JSON.stringify({
              query: { collection: `users/${owner}/notifications/${tag}/${tag}` },
            }),
          });
          return (await answer.json()).count;
        }),
      );
      if (counts.some((count) => count !== expected)) throw new Error(`counts: ${counts}`);
      return performance.now() - start;
    },
    { owner: uid, tags: kTags, expected: kPerTag },
  );
}

async function main() {
  const work = mkdtempSync(join(tmpdir(), "lyravine-notifications-overview-"));
  const dataDir = join(work, "data");
  const appDir = join(work, "app");
  let service;
  const browser = await launchChromium();
  try {
    buildClient(appDir);
    const artist = { ...kArtist, uid: await fillNotifications(dataDir) };
    service = await startServer({ binary: server, dataDir, args: ["--app", appDir] });
    const page = await browser.newPage();
    await signInPage(page, service.url, artist);

    await overviewMs(page);
    await countQueriesMs(page, artist.uid);
    const view = [];
    const direct = [];
    for (let run = 0; run < kRuns; run++) {
      view.push(await overviewMs(page));
      direct.push(await countQueriesMs(page, artist.uid));
    }
    const viewMs = median(view);
    const directMs = median(direct);
    console.log(
      `notifications overview, 7 × ${kPerTag}: ${viewMs.toFixed(1)} ms | seven count queries: ` +
        `${directMs.toFixed(1)} ms | ratio ${(viewMs / directMs).toFixed(3)} | goal ≤ 1.5`,
    );
  } finally {
    await browser.close();
    await service?.stop();
    rmSync(work, { recursive: true, force: true });
  }
}

await main();
