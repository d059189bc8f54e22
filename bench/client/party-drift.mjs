// Playback drift in a listening party: the host's page and a guest's page follow one live party;
// after each start of its song both pages' audio positions are sampled for 10 s from the moment
// both have sought, and the p95 of |position difference| at the same instants is taken. Baseline:
// the same two pages each start the same file with a plain audio element from the position a
// shared start instant implies, which is the party's rule without the service, its record and
// the clock estimate. Three runs of each, in turn; one figure from all samples of each side.
//
// Usage: node bench/client/party-drift.mjs BUILD_DIR   (BUILD_DIR holds bin/lyravine-server)
/* global window, HTMLMediaElement, Audio, setInterval, clearInterval -- used in the page */
import {
  createApp,
  doc,
  getAuth,
  getDoc,
  getDocuments,
  getFunctions,
  httpsCallable,
  signInWithEmailAndPassword,
} from "@lyravine/sdk";
import { freePort } from "@lyravine/test-support";

import { operator, printRatio, serverIn, signInPage, withBuiltClient } from "./support.mjs";

const kRunsEach = 3;
const kWindowMs = 10_000;
// Sampling runs past the window by the time both pages need to seek.
const kSamplingMs = kWindowMs + 3_000;
const kSampleEveryMs = 20;
// A page counts as sought once it plays within this of the position the start implies.
const kSoughtWithinS = 1;
const kRecordWaitMs = 10_000;
// The whole benchmark, build and browser included, ends by then whatever happens.
const kDeadlineMs = 10 * 60_000;

const buildDir = process.argv[2] ?? "build";
const server = serverIn(buildDir);

// Keeps every media element the page plays: the party's audio is never part of the document.
function watchPlayedMedia() {
  window.driftMedia = [];
  window.driftPlain = [];
  const play = HTMLMediaElement.prototype.play;
  HTMLMediaElement.prototype.play = function playWatched() {
    if (!window.driftMedia.includes(this)) window.driftMedia.push(this);
    return play.call(this);
  };
}

/**
 * Samples [wall clock ms, position s, stalled] of the party's audio of `songId` (or of the
 * baseline's element) every 20 ms for `durationMs`.
 */
function sampleInPage(page, { songId, baseline }) {
  return page.evaluate(
    ({ id, plain, durationMs, everyMs }) =>
      new Promise((done) => {
        const samples = [];
        const until = Date.now() + durationMs;
        const timer = setInterval(() => {
          const element = plain
            ? window.driftBaseline
            : [...window.driftMedia]
                .reverse()
                .find(
                  (media) =>
                    !window.driftPlain.includes(media) && decodeURIComponent(media.src).includes(id),
                );
          const now = Date.now();
          if (element) samples.push([now, element.currentTime, element.paused || element.seeking]);
          if (now < until) return;
          clearInterval(timer);
          done(samples);
        }, everyMs);
      }),
    { id: songId, plain: baseline, durationMs: kSamplingMs, everyMs: kSampleEveryMs },
  );
}

/** The first moment a page plays at the position `startMs` implies; null if it never does. */
function soughtAt(samples, startMs) {
  const sought = samples.find(
    ([at, position, stalled]) =>
      !stalled && position > 0 && Math.abs(position - (at - startMs) / 1000) < kSoughtWithinS,
  );
  return sought ? sought[0] : null;
}

/** The page's position at `at`, between two playing samples around it; null outside them. */
function positionAt(samples, at) {
  for (let n = 1; n < samples.length; n++) {
    const [t0, p0, stalled0] = samples[n - 1];
    const [t1, p1, stalled1] = samples[n];
    if (t0 <= at && at <= t1 && !stalled0 && !stalled1) {
      return t1 === t0 ? p0 : p0 + ((p1 - p0) * (at - t0)) / (t1 - t0);
    }
  }
  return null;
}

/** |position difference| in ms over the 10 s after both pages sought. */
function differencesMs(first, second, startMs) {
  const firstSought = soughtAt(first, startMs);
  const secondSought = soughtAt(second, startMs);
  if (firstSought === null || secondSought === null) {
    throw new Error("a page never played at the position the start implies");
  }
  const from = Math.max(firstSought, secondSought);
  const differences = [];
  for (const [at, position, stalled] of first) {
    if (stalled || at < from || at > from + kWindowMs) continue;
    const other = positionAt(second, at);
    if (other !== null) differences.push(Math.abs(position - other) * 1000);
  }
  if (differences.length === 0) throw new Error("no instant at which both pages played");
  return differences;
}

function p95(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.max(0, Math.ceil(sorted.length * 0.95) - 1)];
}

async function signedInApp(url, account) {
  const app = createApp({ serviceUrl: url });
  await signInWithEmailAndPassword(getAuth(app), account.email, account.password);
  return app;
}

/** The party's `trackStartedAt` in ms once it differs from `previousMs`. */
async function newStartMs(db, partyId, previousMs) {
  const until = Date.now() + kRecordWaitMs;
  while (Date.now() < until) {
    const party = (await getDoc(doc(db, "listeningParties", partyId))).data();
    const startMs = party?.trackStartedAt?.toMillis();
    if (party?.playbackState === "playing" && startMs !== undefined && startMs !== previousMs) {
      return startMs;
    }
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  throw new Error(`party ${partyId} did not start its song within ${kRecordWaitMs} ms`);
}

async function openPage(browser, url, account, route) {
  const page = await (await browser.newContext()).newPage();
  await page.addInitScript(watchPlayedMedia);
  await signInPage(page, url, account);
  await page.goto(`${url}/#${route}`);
  return page;
}

/** Starts `address` in the page from the position the shared instant `startMs` implies. */
function startPlain(page, address, startMs) {
  return page.evaluate(
    ({ src, start }) => {
      window.driftBaseline?.pause();
      const audio = new Audio(src);
      window.driftBaseline = audio;
      window.driftPlain.push(audio);
      audio.addEventListener(
        "canplay",
        () => {
          audio.currentTime = Math.max(0, (Date.now() - start) / 1000);
          void audio.play();
        },
        { once: true },
      );
    },
    { src: address, start: startMs },
  );
}

function partyAddress(page, songId) {
  return page.evaluate(
    (id) =>
      window.driftMedia.find(
        (media) => !window.driftPlain.includes(media) && decodeURIComponent(media.src).includes(id),
      ).src,
    songId,
  );
}

async function measure({ dataDir, browser, serve }) {
  const port = await freePort();
  const url = `http://127.0.0.1:${port}`;
  // The demo songs' download addresses must name the service's real address.
  const accounts = operator(server, dataDir, ["seed", "--demo", "--public-url", url])
    .split("\n")
    .filter((line) => line.trim() !== "")
    .map((line) => JSON.parse(line))
    .filter((line) => line.uid);
  const parties = JSON.parse(
    operator(server, dataDir, ["docs", "query", JSON.stringify({ collection: "listeningParties" })]),
  ).documents;
  const live = parties.find((party) => party.fields.status === "live");
  if (!live) throw new Error("the demo data has no live party");
  const partyId = live.path.split("/")[1];
  const [songId] = live.fields.trackIds;
  const hostAccount = accounts.find((account) => account.uid === live.fields.artistID);
  const guestAccount = accounts.find((account) => account.account === "listener");
  await serve({ listen: `127.0.0.1:${port}` });

  const guestApp = await signedInApp(url, guestAccount);
  await httpsCallable(getFunctions(guestApp), "joinListeningPartyV2")({ partyId });
  const hostDb = getDocuments(await signedInApp(url, hostAccount));

  const route = `/party/${partyId}/live`;
  const host = await openPage(browser, url, hostAccount, route);
  const guest = await openPage(browser, url, guestAccount, route);
  await host.getByRole("button", { name: "Start Music" }).waitFor();

  let lastStartMs;
  const party = [];
  const baseline = [];
  for (let run = 0; run < kRunsEach; run++) {
    // "Previous Song" at the first song starts it again from its beginning.
    const control = run === 0 ? "Start Music" : "Previous Song";
    const sampling = Promise.all([host, guest].map((page) => sampleInPage(page, { songId })));
    await host.getByRole("button", { name: control, exact: true }).click();
    lastStartMs = await newStartMs(hostDb, partyId, lastStartMs);
    const [hostSamples, guestSamples] = await sampling;
    party.push(...differencesMs(hostSamples, guestSamples, lastStartMs));
    await host.getByRole("button", { name: "Pause", exact: true }).click();

    const addresses = await Promise.all([host, guest].map((page) => partyAddress(page, songId)));
    const plainSampling = Promise.all(
      [host, guest].map((page) => sampleInPage(page, { songId, baseline: true })),
    );
    const sharedStartMs = Date.now();
    await Promise.all([host, guest].map((page, n) => startPlain(page, addresses[n], sharedStartMs)));
    const [hostPlain, guestPlain] = await plainSampling;
    baseline.push(...differencesMs(hostPlain, guestPlain, sharedStartMs));
    await Promise.all([host, guest].map((page) => page.evaluate(() => window.driftBaseline.pause())));
  }
  printRatio(
    "party: |position difference| p95 over 10 s after the seek, host and guest",
    p95(party),
    "one file started at a shared instant",
    p95(baseline),
    "p95 < 50 ms",
  );
}

let deadline;
await withBuiltClient("party-drift", server, (run) =>
  Promise.race([
    measure(run),
    new Promise((_, fail) => {
      deadline = setTimeout(
        () => fail(new Error(`party-drift: no result within ${kDeadlineMs / 1000} s`)),
        kDeadlineMs,
      );
    }),
  ]).finally(() => clearTimeout(deadline)),
);
