import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import {
  createApp,
  createUserWithEmailAndPassword,
  doc,
  type Documents,
  getAuth,
  getDoc,
  getDocuments,
  signInWithEmailAndPassword,
} from "@lyravine/sdk";
import { type RunningServer, startServer } from "@lyravine/test-support";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { recordSwipe } from "./community";

// Many people at once, each with a connection of their own, on a server of this file's own:
// the service throttles sign-ups per client address, so it believes the local proxy address
// and each person signs up from an address of their own.
const kPairs = 50;
const kPassword = "swipe-pass";
const kCategory = "producers";

type FetchFunction = (input: string, init?: RequestInit) => Promise<Response>;

interface Person {
  uid: string;
  email: string;
  address: string;
  db: Documents;
}

let server: RunningServer;
let dataDir = "";
const people: Person[] = [];

/** Requests from `address`, through `fetch` (the network unless a test replaces it). */
function fetchFrom(address: string, fetch: FetchFunction = globalThis.fetch): FetchFunction {
  return (input, init = {}) =>
    fetch(input, { ...init, headers: { ...init.headers, "X-Forwarded-For": address } });
}

beforeAll(async () => {
  dataDir = mkdtempSync(join(tmpdir(), "lyravine-client-matches-"));
  server = await startServer({
    dataDir,
    // Sign-up speed is not what this file checks; a cheaper hash keeps the set-up short.
    args: ["--trusted-proxy", "127.0.0.1", "--password-hash-memory-mib", "8"],
  });
  const signUps = Array.from({ length: kPairs * 2 + 3 }, async (_, n) => {
    const email = `swiper-${n}@t.lv`;
    const address = `10.66.${n >> 8}.${n & 255}`;
    const app = createApp({ serviceUrl: server.url, fetch: fetchFrom(address) });
    const { user } = await createUserWithEmailAndPassword(getAuth(app), email, kPassword);
    return { uid: user.uid, email, address, db: getDocuments(app) };
  });
  people.push(...(await Promise.all(signUps)));
}, 120_000);

afterAll(async () => {
  await server.stop();
  rmSync(dataDir, { recursive: true, force: true });
});

/** A second connection of the person whose requests go through `fetch`. */
async function connectionOf(person: Person, fetch: FetchFunction): Promise<Documents> {
  const app = createApp({ serviceUrl: server.url, fetch: fetchFrom(person.address, fetch) });
  await signInWithEmailAndPassword(getAuth(app), person.email, kPassword);
  return getDocuments(app);
}

/** Every match copy of a pair, read by each holder, in the order holder A then B. */
async function matchCopies(a: Person, b: Person) {
  const copies = [
    getDoc(doc(a.db, "communities", kCategory, "users", a.uid, "matches", b.uid)),
    getDoc(doc(b.db, "communities", kCategory, "users", b.uid, "matches", a.uid)),
    getDoc(doc(a.db, "users", a.uid, "matches", b.uid)),
    getDoc(doc(b.db, "users", b.uid, "matches", a.uid)),
  ];
  return (await Promise.all(copies)).map((copy) => copy.data());
}

function person(index: number): Person {
  const found = people[index];
  if (!found) throw new Error(`no person ${index}`);
  return found;
}

describe("recordSwipe", () => {
  it("matches every pair that likes each other at the same moment", async () => {
    const pairs = Array.from({ length: kPairs }, (_, n) => {
      const a = person(2 * n);
      const b = person(2 * n + 1);
      return { a, b };
    });
    const answers = await Promise.all(
      pairs.flatMap(({ a, b }) => [
        recordSwipe({ category: kCategory, me: a.uid, other: b.uid, liked: true }, a.db),
        recordSwipe({ category: kCategory, me: b.uid, other: a.uid, liked: true }, b.db),
      ]),
    );
    // Whoever commits second sees the first like; exactly one side of each pair reports it.
    for (let n = 0; n < kPairs; n++) {
      expect([answers[2 * n], answers[2 * n + 1]].sort()).toEqual([false, true]);
    }
    for (const { a, b } of pairs) {
      const [ownCommunity, otherCommunity, ownUser, otherUser] = await matchCopies(a, b);
      for (const [copy, about] of [
        [ownCommunity, b.uid],
        [otherCommunity, a.uid],
        [ownUser, b.uid],
        [otherUser, a.uid],
      ] as const) {
        expect(copy).toEqual({ matchDate: expect.anything(), uid: about, category: kCategory });
      }
    }
  }, 120_000);

  it("never matches on a pass, even when the other user liked", async () => {
    const [a, b] = [person(2 * kPairs), person(2 * kPairs + 1)];
    expect(
      await recordSwipe({ category: kCategory, me: b.uid, other: a.uid, liked: true }, b.db),
    ).toBe(false);
    expect(
      await recordSwipe({ category: kCategory, me: a.uid, other: b.uid, liked: false }, a.db),
    ).toBe(false);
    expect(await matchCopies(a, b)).toEqual([undefined, undefined, undefined, undefined]);
    const swipe = await getDoc(
      doc(a.db, "communities", kCategory, "users", a.uid, "swipes", b.uid),
    );
    expect(swipe.data()).toEqual({ liked: false });
  });

  it.each([
    ["the commit never reaches the service", "network"],
    ["the rules refuse a swipe in someone else's name", "refusal"],
  ])("writes neither swipe nor match when %s", async (_, failure) => {
    // b liked a before; a's like would complete the match.
    const [a, b, stranger] = [person(2 * kPairs), person(2 * kPairs + 1), person(2 * kPairs + 2)];
    await recordSwipe({ category: kCategory, me: b.uid, other: a.uid, liked: true }, b.db);
    const failing =
      failure === "network"
        ? await connectionOf(a, (input, init) =>
            String(input).endsWith("/v1/commit")
              ? Promise.reject(new TypeError("network down"))
              : globalThis.fetch(input, init),
          )
        : stranger.db;
    const swipe = { category: kCategory, me: a.uid, other: b.uid, liked: true };
    await expect(recordSwipe(swipe, failing)).rejects.toBeTruthy();
    const stored = await getDoc(
      doc(a.db, "communities", kCategory, "users", a.uid, "swipes", b.uid),
    );
    // The earlier pass of the test above stays as it was.
    expect(stored.data()).toEqual({ liked: false });
    expect(await matchCopies(a, b)).toEqual([undefined, undefined, undefined, undefined]);
  });
});
