// The swipe view of a category with 10,000 profiles, 5,000 of which the user already judged:
// the time from opening "/communities/producers" to the first candidate's card, median of 20
// runs, against the two collection reads it needs (the category's profiles and the user's
// swipes), sent at once from the same page with the same session. The difference is the
// view's own work: the own profile's read, dropping the judged ones and rendering the card.
//
// Usage: node bench/client/community-first-card.mjs BUILD_DIR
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

const kProfiles = 10_000;
const kJudged = 5_000;
const kCategory = "producers";
const kUser = { email: "swiper@bench.lyravine", password: "bench-password" };

const buildDir = process.argv[2] ?? "build";
const server = serverIn(buildDir);

function profileId(n) {
  return `bench-${String(n).padStart(5, "0")}`;
}

/** The category's profiles and the user's swipes on the first half of them. */
function communityRecords(user) {
  const profiles = Array.from({ length: kProfiles }, (_, n) => [
    ["communities", kCategory, "users", profileId(n)],
    {
      uid: profileId(n),
      communityRole: kCategory,
      name: `Producer ${n}`,
      birthdate: "1990-01-01",
      location: "Berlin",
      genres: ["House", "Techno"],
      credits: ["Night Drive"],
    },
  ]);
  const swipes = Array.from({ length: kJudged }, (_, n) => [
    ["communities", kCategory, "users", user, "swipes", profileId(n)],
    { liked: n % 2 === 0 },
  ]);
  return [...profiles, ...swipes];
}

function firstCardMs(page) {
  return routeChangeMs(page, {
    hash: `#/communities/${kCategory}`,
    missing: (expected) => {
      const name = document.querySelector("[data-testid=swipe-card] h2")?.textContent;
      return name === expected ? null : `card "${name ?? "none"}" instead of "${expected}"`;
    },
    // Ascending ids: the first one not yet judged.
    arg: `Producer ${kJudged}`,
  });
}

async function collectionReadsMs(page, uid) {
  return page.evaluate(
    async ({ collections, expected, idToken }) => {
      const start = performance.now();
      const sizes = await Promise.all(
        collections.map(async (collection) => {
          const answer = await fetch("/v1/query", {
            method: "POST",
            headers: { "Content-Type": "application/json", Authorization: `Bearer ${idToken}` },
            body: JSON.stringify({ query: { collection } }),
          });
          return (await answer.json()).documents.length;
        }),
      );
      if (sizes.join() !== expected.join()) throw new Error(`read ${sizes}`);
      return performance.now() - start;
    },
    {
      collections: [
        `communities/${kCategory}/users`,
        `communities/${kCategory}/users/${uid}/swipes`,
      ],
      expected: [kProfiles, kJudged],
      idToken: await sessionToken(page),
    },
  );
}

await withBuiltClient("community-first-card", server, async ({ dataDir, browser, serve }) => {
  // Profiles of people without accounts go in while the rules are open.
  const [uid] = await fillWithOpenRules(server, dataDir, [kUser], communityRecords);
  const service = await serve();
  const page = await browser.newPage();
  await signInPage(page, service.url, kUser);
  const [viewMs, directMs] = await alternatingMedians(
    () => firstCardMs(page),
    () => collectionReadsMs(page, uid),
  );
  printRatio(
    `first swipe card, ${kProfiles} profiles, ${kJudged} judged`,
    viewMs,
    "two collection reads",
    directMs,
    "≤ 1.5",
  );
});
