import { describe, expect, it } from "vitest";

import {
  collection,
  deleteDoc,
  doc,
  type Documents,
  type DocumentSnapshot,
  getDocuments,
  LyravineError,
  onSnapshot,
  orderBy,
  query,
  type QuerySnapshot,
  setDoc,
  updateDoc,
  where,
} from "../src/index.js";

import { Inbox, type TestServer, useTestServer } from "./server.js";

let server: TestServer;
let db: Documents;

useTestServer((started) => {
  server = started;
  db = getDocuments(started.app());
});

function changesOf(snapshot: QuerySnapshot): string[] {
  return snapshot.docChanges().map((c) => `${c.type} ${c.doc.id} ${c.oldIndex}>${c.newIndex}`);
}

describe("listeners", () => {
  it("delivers a document now and after every change", async () => {
    const ref = doc(db, "live", "doc");
    const inbox = new Inbox<DocumentSnapshot>();
    const unsubscribe = onSnapshot(ref, inbox.push);
    expect((await inbox.next()).exists()).toBe(false);
    await setDoc(ref, { n: 1 });
    expect((await inbox.next()).get("n")).toBe(1);
    await updateDoc(ref, { n: 2 });
    expect((await inbox.next()).get("n")).toBe(2);
    unsubscribe();
  });

  it("delivers query results with their changes", async () => {
    const scores = collection(db, "scores");
    await setDoc(doc(scores, "a"), { points: 10 });
    await setDoc(doc(scores, "b"), { points: 20 });
    const inbox = new Inbox<QuerySnapshot>();
    const ranked = query(scores, where("points", ">", 0), orderBy("points", "desc"));
    const unsubscribe = onSnapshot(ranked, inbox.push);
    const first = await inbox.next();
    expect(first.docs.map((d) => d.id)).toEqual(["b", "a"]);
    expect(changesOf(first)).toEqual(["added b -1>0", "added a -1>1"]);
    await setDoc(doc(scores, "c"), { points: 15 });
    expect(changesOf(await inbox.next())).toEqual(["added c -1>1"]);
    await updateDoc(doc(scores, "a"), { points: 30 });
    expect(changesOf(await inbox.next())).toEqual(["modified a 2>0"]);
    await deleteDoc(doc(scores, "b"));
    const last = await inbox.next();
    expect(changesOf(last)).toEqual(["removed b 1>-1"]);
    expect(last.docs.map((d) => d.id)).toEqual(["a", "c"]);
    unsubscribe();
  });

  it("stops delivering after unsubscribe while other listens go on", async () => {
    const stopped = new Inbox<DocumentSnapshot>();
    const kept = new Inbox<DocumentSnapshot>();
    const ref = doc(db, "live", "shared");
    const unsubscribe = onSnapshot(ref, stopped.push);
    const keep = onSnapshot(ref, kept.push);
    await stopped.next();
    await kept.next();
    unsubscribe();
    await setDoc(ref, { v: 1 });
    expect((await kept.next()).get("v")).toBe(1);
    await expect(stopped.next(300)).rejects.toThrow(/timed out/);
    keep();
  });

  it("sends a listen's error to its error callback", async () => {
    const errors = new Inbox<LyravineError>();
    const bad = query(collection(db, "scores"), where("tags", "array-contains-any", []));
    onSnapshot(bad, () => undefined, errors.push);
    const error = await errors.next();
    expect(error).toBeInstanceOf(LyravineError);
    expect(error.code).toBe("invalid-argument");
    expect(error.message.length).toBeGreaterThan(0);
  });

  it("survives a server restart and resyncs against the last snapshot", async () => {
    const items = collection(db, "restart");
    await setDoc(doc(items, "one"), { n: 1 });
    const docInbox = new Inbox<DocumentSnapshot>();
    const queryInbox = new Inbox<QuerySnapshot>();
    const stopDoc = onSnapshot(doc(items, "one"), docInbox.push);
    const stopQuery = onSnapshot(items, queryInbox.push);
    expect((await docInbox.next()).get("n")).toBe(1);
    expect(changesOf(await queryInbox.next())).toEqual(["added one -1>0"]);

    await server.restart();
    // The resync after the reconnect holds the unchanged state, so it reports no change.
    expect((await docInbox.next(10000)).get("n")).toBe(1);
    expect(changesOf(await queryInbox.next(10000))).toEqual([]);

    await setDoc(doc(items, "two"), { n: 2 });
    await updateDoc(doc(items, "one"), { n: 3 });
    expect(changesOf(await queryInbox.next())).toEqual(["added two -1>1"]);
    expect(changesOf(await queryInbox.next())).toEqual(["modified one 0>0"]);
    expect((await docInbox.next()).get("n")).toBe(3);
    stopDoc();
    stopQuery();
  });
});
