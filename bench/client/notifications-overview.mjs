// The notifications overview of an artist with 1,000 notifications of each of the seven kinds:
// the time from opening "/notifications" to the seven rows with their totals, median of 20
// runs, against the seven count queries it needs, sent at once from the same page with the
// same session. The difference is the view's own work: the seen counters and the rendering.
//
// Usage: node bench/client/notifications-overview.mjs BUILD_DIR
/* global document, fetch -- used by the functions run in the page */
import {
  alternatingMedians,
  fillWithOpenRules,
  printRatio,
  routeChangeMs,
  serverIn,
  sessionToken,
  signInPage,
  withBuiltClient,
} from "./support.mjs";

const kTags = [0, 1, 2, 3, 4, 5, 6];
const kPerTag = 1000;
const kArtist = { email: "overview@bench.lyravine", password: "bench-password" };

const buildDir = process.argv[2] ?? "build";
const server = serverIn(buildDir);

/** Every kind's notifications of the artist: [path segments, fields] pairs. */
function notificationRecords(artist) {
  return kTags.flatMap((tag) =>
    Array.from({ length: kPerTag }, (_, n) => {
      const id = `bench-${tag}-${String(n).padStart(4, "0")}`;
      return [
        ["users", artist, "notifications", `${tag}`, `${tag}`, id],
        {
          id,
          senderUID: artist,
          date: new Date(),
          tag,
          songID: "",
          artistID: artist,
          hasSeen: false,
        },
      ];
    }),
  );
}

function overviewMs(page) {
  return routeChangeMs(page, {
    hash: "#/notifications",
    missing: ({ kinds, expected }) => {
      const totals = [...document.querySelectorAll(".notifications-total")];
      const complete =
        totals.length === kinds && totals.every((total) => total.textContent === expected);
      if (complete) return null;
      const right = totals.filter((total) => total.textContent === expected).length;
      return `${right} of ${kinds} totals at ${expected}`;
    },
    arg: { kinds: kTags.length, expected: String(kPerTag) },
    // The totals may change as text alone.
    watch: { characterData: true },
  });
}

async function countQueriesMs(page, uid) {
  return page.evaluate(
    async ({ owner, tags, expected, idToken }) => {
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
    { owner: uid, tags: kTags, expected: kPerTag, idToken: await sessionToken(page) },
  );
}

await withBuiltClient("notifications-overview", server, async ({ dataDir, browser, serve }) => {
  // The service files some kinds itself, so the notifications go in while the rules are open.
  const [uid] = await fillWithOpenRules(server, dataDir, [kArtist], notificationRecords);
  const service = await serve();
  const page = await browser.newPage();
  await signInPage(page, service.url, kArtist);
  const [viewMs, directMs] = await alternatingMedians(
    () => overviewMs(page),
    () => countQueriesMs(page, uid),
  );
  printRatio(
    `notifications overview, ${kTags.length} × ${kPerTag}`,
    viewMs,
    "seven count queries",
    directMs,
    "≤ 1.5",
  );
});
