// 100 pairs of people who like each other at the same moment, each person with a connection
// of their own: the time of one like (the transaction that reads the other's swipe, writes the
// own one and, for the second of a pair, the four match records), median over every like of
// three rounds, against a plain write of one swipe record by the same 200 people at once. Every
// pair must end matched.
//
// It calls the client's own swipe operation, so it runs through Vite's loader:
// Usage: npx vite-node --root client --config client/vite.config.ts bench/client/community-match.mjs BUILD_DIR
/* global fetch -- Node's own */
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import {
  createApp,
  createUserWithEmailAndPassword,
  doc,
  getAuth,
  getDoc,
  getDocuments,
  setDoc,
} from "@lyravine/sdk";
import { startServer } from "@lyravine/test-support";

import { recordSwipe } from "../../client/src/services/community.ts";

import { median, printRatio, serverIn } from "./support.mjs";

const kPairs = 100;
const kRounds = ["singers", "producers", "engineers"];
const kPassword = "bench-password";

const buildDir = process.argv[2] ?? "build";
const work = mkdtempSync(join(tmpdir(), "lyravine-community-match-"));

/**
 * A connection of its own for person `n`. The service throttles sign-ups per client address,
 * so each person comes through the trusted local proxy address with an address of its own.
 */
async function person(serviceUrl, n) {
  const forwardedFor = `10.77.${n >> 8}.${n & 255}`;
  const fetchAs = (input, init = {}) =>
    fetch(input, { ...init, headers: { ...init.headers, "X-Forwarded-For": forwardedFor } });
  const app = createApp({ serviceUrl, fetch: fetchAs });
  const email = `pair-${n}@bench.lyravine`;
  const { user } = await createUserWithEmailAndPassword(getAuth(app), email, kPassword);
  return { uid: user.uid, db: getDocuments(app) };
}

async function timed(operation) {
  const start = performance.now();
  await operation();
  return performance.now() - start;
}

const service = await startServer({
  binary: serverIn(buildDir),
  dataDir: join(work, "data"),
  // Sign-up speed is not measured here; a cheaper hash keeps the set-up short.
  args: ["--trusted-proxy", "127.0.0.1", "--password-hash-memory-mib", "8"],
});
try {
  const people = await Promise.all(
    Array.from({ length: kPairs * 2 }, (_, n) => person(service.url, n)),
  );
  const pairs = Array.from({ length: kPairs }, (_, n) => [people[2 * n], people[2 * n + 1]]);
  const likeTimes = [];
  const writeTimes = [];
  for (const category of kRounds) {
    // The plain write first: a swipe on someone who never swipes back, so it leaves the
    // round's likes their race.
    writeTimes.push(
      ...(await Promise.all(
        people.map(({ uid, db }) =>
          timed(() =>
            setDoc(doc(db, "communities", category, "users", uid, "swipes", `ghost-${uid}`), {
              liked: true,
            }),
          ),
        ),
      )),
    );
    likeTimes.push(
      ...(await Promise.all(
        pairs.flatMap(([a, b]) => [
          timed(() => recordSwipe({ category, me: a.uid, other: b.uid, liked: true }, a.db)),
          timed(() => recordSwipe({ category, me: b.uid, other: a.uid, liked: true }, b.db)),
        ]),
      )),
    );
    const matched = await Promise.all(
      pairs.map(async ([a, b]) => {
        const copies = await Promise.all([
          getDoc(doc(a.db, "communities", category, "users", a.uid, "matches", b.uid)),
          getDoc(doc(b.db, "communities", category, "users", b.uid, "matches", a.uid)),
          getDoc(doc(a.db, "users", a.uid, "matches", b.uid)),
          getDoc(doc(b.db, "users", b.uid, "matches", a.uid)),
        ]);
        return copies.every((copy) => copy.data()?.["category"] === category);
      }),
    );
    const unmatched = matched.filter((ok) => !ok).length;
    if (unmatched > 0) throw new Error(`${unmatched} of ${kPairs} pairs unmatched in ${category}`);
  }
  printRatio(
    `mutual like, ${kPairs} pairs at once (all matched)`,
    median(likeTimes),
    "plain swipe write",
    median(writeTimes),
    "≤ 3",
  );
} finally {
  await service.stop();
  rmSync(work, { recursive: true, force: true });
}
