import { describe, expect, it } from "vitest";

import {
  doc,
  type Documents,
  getDoc,
  getDocuments,
  LyravineError,
  runTransaction,
  setDoc,
} from "../src/index.js";
import { Transaction } from "../src/transaction.js";

import { useTestServer } from "./server.js";

let db: Documents;

useTestServer((server) => {
  db = getDocuments(server.app());
});

describe("transactions", () => {
  it("ends exact after 20 concurrent increments", async () => {
    const counter = doc(db, "counters", "c");
    await setDoc(counter, { n: 0 });
    const increments = Array.from({ length: 20 }, () =>
      runTransaction(db, async (t) => {
        const current = (await t.get(counter)).get("n") as number;
        t.update(counter, { n: current + 1 });
      }),
    );
    await Promise.all(increments);
    expect((await getDoc(counter)).get("n")).toBe(20);
  });

  it("verifies documents read but not written", async () => {
    const source = doc(db, "tx", "source");
    const target = doc(db, "tx", "target");
    await setDoc(source, { v: 1 });
    let attempts = 0;
    const copied = await runTransaction(db, async (t) => {
      attempts++;
      const value = (await t.get(source)).get("v") as number;
      if (attempts === 1) await setDoc(source, { v: 2 });
      t.set(target, { copy: value });
      return value;
    });
    expect(attempts).toBe(2);
    expect(copied).toBe(2);
    expect((await getDoc(target)).get("copy")).toBe(2);
  });

  it("gives up with aborted once the attempts run out", async () => {
    const ref = doc(db, "tx", "contended");
    await setDoc(ref, { v: 0 });
    let attempts = 0;
    const failing = runTransaction(
      db,
      async (t) => {
        attempts++;
        await t.get(ref);
        await setDoc(ref, { v: attempts });
        t.update(ref, { v: -1 });
      },
      { maxAttempts: 3 },
    );
    const error = await failing.catch((e: unknown) => e);
    expect(error).toBeInstanceOf(LyravineError);
    expect((error as LyravineError).code).toBe("aborted");
    expect(attempts).toBe(3);
  });

  it("carries the read version on the first write of each document", async () => {
    const ref = doc(db, "tx", "plan");
    await setDoc(ref, { v: 1 });
    const other = doc(db, "tx", "absent");
    const t = new Transaction(db);
    const read = await t.get(ref);
    await t.get(other);
    t.update(ref, { v: 2 }).update(ref, { w: 3 });
    expect(t.commitWrites()).toEqual([
      { update: "tx/plan", fields: { v: 2 }, precondition: { version: read.version } },
      { update: "tx/plan", fields: { w: 3 } },
      { verify: "tx/absent", precondition: { version: 0 } },
    ]);
  });
});
