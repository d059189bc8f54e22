import { describe, expect, it } from "vitest";

import {
  addDoc,
  arrayRemove,
  arrayUnion,
  collection,
  deleteDoc,
  deleteField,
  doc,
  type Documents,
  getDoc,
  getDocuments,
  increment,
  LyravineError,
  serverTimestamp,
  setDoc,
  Timestamp,
  updateDoc,
  writeBatch,
} from "../src/index.js";

import { useTestServer } from "./server.js";

let db: Documents;

useTestServer((server) => {
  db = getDocuments(server.app());
});

async function rejection(promise: Promise<unknown>): Promise<LyravineError> {
  const error: unknown = await promise.then(
    () => undefined,
    (e: unknown) => e,
  );
  expect(error).toBeInstanceOf(LyravineError);
  return error as LyravineError;
}

describe("writes", () => {
  it("replaces, merges and merges chosen fields", async () => {
    const ref = doc(db, "writes/merge");
    await setDoc(ref, { a: 1, m: { x: 1, y: 2 }, keep: "k" });
    await setDoc(ref, { m: { y: 3, z: 4 } }, { merge: true });
    expect((await getDoc(ref)).data()).toEqual({ a: 1, m: { x: 1, y: 3, z: 4 }, keep: "k" });
    await setDoc(ref, { a: 9, m: { x: 7 }, keep: "ignored" }, { mergeFields: ["a", "m.x"] });
    expect((await getDoc(ref)).data()).toEqual({ a: 9, m: { x: 7, y: 3, z: 4 }, keep: "k" });
    await setDoc(ref, { only: true });
    expect((await getDoc(ref)).data()).toEqual({ only: true });
  });

  it("updates field paths in both call forms and refuses an absent document", async () => {
    const ref = doc(db, "writes", "update");
    await setDoc(ref, { counts: { "1": 1, "2": 2 }, name: "a", "dotted.key": 0 });
    await updateDoc(ref, { "counts.2": 5, "`dotted.key`": 1 });
    await updateDoc(ref, "name", "b", "counts.3", 3);
    expect((await getDoc(ref)).data()).toEqual({
      counts: { "1": 1, "2": 5, "3": 3 },
      name: "b",
      "dotted.key": 1,
    });
    const error = await rejection(updateDoc(doc(db, "writes", "absent"), { a: 1 }));
    expect(error.code).toBe("not-found");
    expect(error.message).not.toBe("");
  });

  it("turns sentinels into transforms, nested ones included", async () => {
    const ref = doc(db, "writes", "sentinels");
    await setDoc(ref, { n: 1, tags: ["a", "b"], gone: 1, stats: { plays: 2 } });
    await updateDoc(ref, {
      n: increment(2),
      tags: arrayUnion("c", "a"),
      gone: deleteField(),
      at: serverTimestamp(),
      "stats.plays": increment(0.5),
      "stats.last": "x",
    });
    const data = (await getDoc(ref)).data();
    expect(data?.["n"]).toBe(3);
    expect(data?.["tags"]).toEqual(["a", "b", "c"]);
    expect(data).not.toHaveProperty("gone");
    expect(data?.["at"]).toBeInstanceOf(Timestamp);
    expect(data?.["stats"]).toEqual({ plays: 2.5, last: "x" });
    await setDoc(
      ref,
      { tags: arrayRemove("a"), deep: { at: serverTimestamp(), n: 1 } },
      { merge: true },
    );
    const after = (await getDoc(ref)).data();
    expect(after?.["tags"]).toEqual(["b", "c"]);
    expect((after?.["deep"] as { at: unknown }).at).toBeInstanceOf(Timestamp);
    expect(after?.["deep"]).toMatchObject({ n: 1 });
  });

  it("refuses deleteField in a plain set", async () => {
    await expect(setDoc(doc(db, "writes/x"), { a: deleteField() })).rejects.toThrow(/merge/);
  });

  it("deletes, and deleting an absent document is no error", async () => {
    const ref = doc(db, "writes", "deleted");
    await setDoc(ref, { a: 1 });
    await deleteDoc(ref);
    expect((await getDoc(ref)).exists()).toBe(false);
    await deleteDoc(ref);
  });

  it("adds documents under new random ids", async () => {
    const songs = collection(db, "users", "u1", "songs");
    const first = await addDoc(songs, { title: "one" });
    const second = await addDoc(songs, { title: "two" });
    expect(first.id).toMatch(/^[A-Za-z0-9]{20}$/);
    expect(first.id).not.toBe(second.id);
    expect(first.parent.path).toBe("users/u1/songs");
    expect((await getDoc(first)).get("title")).toBe("one");
  });

  it("commits a batch all or none", async () => {
    const a = doc(db, "batch", "a");
    await setDoc(a, { v: 0 });
    const ok = writeBatch(db)
      .set(doc(db, "batch", "b"), { v: 1 })
      .update(a, { v: 1 });
    await ok.commit();
    expect((await getDoc(a)).get("v")).toBe(1);
    const failing = writeBatch(db)
      .set(doc(db, "batch", "c"), { v: 1 })
      .update(doc(db, "batch", "absent"), { v: 1 });
    expect((await rejection(failing.commit())).code).toBe("not-found");
    expect((await getDoc(doc(db, "batch", "c"))).exists()).toBe(false);
  });

  it("refuses a batch over 500 writes", () => {
    const batch = writeBatch(db);
    for (let i = 0; i < 500; i++) batch.set(doc(db, "batch", `n${i}`), { i });
    expect(() => batch.delete(doc(db, "batch", "one-too-many"))).toThrow(/at most 500/);
  });

  it("reports the server's code and message for a reserved collection", async () => {
    const error = await rejection(setDoc(doc(db, "__internal", "x"), { a: 1 }));
    expect(error.code).toBe("permission-denied");
    expect(error.message.length).toBeGreaterThan(0);
  });
});

describe("sentinels in a plain set", () => {
  it("sets a nested server timestamp beside plain fields", async () => {
    const ref = doc(db, "writes", "nested-set");
    await setDoc(ref, { meta: { createdAt: serverTimestamp(), by: "ann" }, n: increment(1) });
    const data = (await getDoc(ref)).data();
    expect(data?.["n"]).toBe(1);
    expect(data?.["meta"]).toMatchObject({ by: "ann" });
    expect((data?.["meta"] as { createdAt: unknown }).createdAt).toBeInstanceOf(Timestamp);
  });
});
