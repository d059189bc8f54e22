import { afterAll, beforeAll, describe, expect, it } from "vitest";

import {
  collection,
  type CollectionReference,
  doc,
  type Documents,
  endAt,
  endBefore,
  getCountFromServer,
  getDoc,
  getDocs,
  getDocuments,
  limit,
  limitToLast,
  LyravineError,
  orderBy,
  query,
  type QueryConstraint,
  startAfter,
  startAt,
  where,
  writeBatch,
} from "../src/index.js";

import { TestServer } from "./server.js";

let server: TestServer;
let db: Documents;
let songs: CollectionReference;

const kSongs: Record<string, Record<string, unknown>> = {
  s1: { title: "alpha", plays: 5, tags: ["rock", "live"], genre: "rock" },
  s2: { title: "bravo", plays: 12, tags: ["jazz"], genre: "jazz" },
  s3: { title: "charlie", plays: 5, tags: ["rock"], genre: "rock" },
  s4: { title: "delta", plays: 30, tags: [], genre: "pop" },
  s5: { title: "echo", plays: 2.5, tags: ["pop", "live"], genre: null },
};

beforeAll(async () => {
  server = await TestServer.start();
  db = getDocuments(server.app());
  songs = collection(db, "songs");
  const batch = writeBatch(db);
  for (const [id, data] of Object.entries(kSongs)) batch.set(doc(songs, id), data);
  await batch.commit();
});

afterAll(async () => {
  await server.destroy();
});

async function ids(...constraints: QueryConstraint[]): Promise<string[]> {
  return (await getDocs(query(songs, ...constraints))).docs.map((d) => d.id);
}

describe("queries", () => {
  it.each<[string, QueryConstraint[], string[]]>([
    ["==", [where("genre", "==", "rock")], ["s1", "s3"]],
    ["!= skips null", [where("genre", "!=", "rock")], ["s2", "s4"]],
    ["<", [where("plays", "<", 5)], ["s5"]],
    ["<=", [where("plays", "<=", 5)], ["s5", "s1", "s3"]],
    [">", [where("plays", ">", 5)], ["s2", "s4"]],
    [">=", [where("plays", ">=", 12)], ["s2", "s4"]],
    ["array-contains", [where("tags", "array-contains", "live")], ["s1", "s5"]],
    ["in", [where("genre", "in", ["jazz", "pop"])], ["s2", "s4"]],
    ["array-contains-any", [where("tags", "array-contains-any", ["jazz", "pop"])], ["s2", "s5"]],
    ["not-in", [where("genre", "not-in", ["rock", "pop"])], ["s2"]],
    ["orderBy desc", [orderBy("plays", "desc")], ["s4", "s2", "s3", "s1", "s5"]],
    ["limit", [orderBy("title"), limit(2)], ["s1", "s2"]],
    ["limitToLast", [orderBy("title"), limitToLast(2)], ["s4", "s5"]],
    ["startAt value", [orderBy("title"), startAt("charlie")], ["s3", "s4", "s5"]],
    ["startAfter value", [orderBy("title"), startAfter("charlie")], ["s4", "s5"]],
    ["endAt value", [orderBy("title"), endAt("bravo")], ["s1", "s2"]],
    ["endBefore value", [orderBy("title"), endBefore("bravo")], ["s1"]],
  ])("%s", async (_name, constraints, expected) => {
    expect(await ids(...constraints)).toEqual(expected);
  });

  it("uses a snapshot's order values and id as a cursor", async () => {
    const s1 = await getDoc(doc(songs, "s1"));
    expect(await ids(orderBy("plays"), startAfter(s1))).toEqual(["s3", "s2", "s4"]);
    expect(await ids(orderBy("plays"), startAt(s1))).toEqual(["s1", "s3", "s2", "s4"]);
    expect(await ids(orderBy("plays"), endBefore(s1))).toEqual(["s5"]);
    const s3 = await getDoc(doc(songs, "s3"));
    expect(await ids(where("plays", ">=", 5), startAfter(s3))).toEqual(["s2", "s4"]);
  });

  it("pages through a result with snapshots", async () => {
    const pages: string[][] = [];
    let constraints: QueryConstraint[] = [orderBy("plays"), limit(2)];
    for (;;) {
      const page = await getDocs(query(songs, ...constraints));
      if (page.empty) break;
      pages.push(page.docs.map((d) => d.id));
      constraints = [orderBy("plays"), startAfter(page.docs[page.size - 1]), limit(2)];
    }
    expect(pages).toEqual([["s5", "s1"], ["s3", "s2"], ["s4"]]);
  });

  it("counts matching documents, the limit included", async () => {
    const all = await getCountFromServer(songs);
    expect(all.data().count).toBe(5);
    const some = await getCountFromServer(query(songs, where("plays", ">=", 5), limit(3)));
    expect(some.data().count).toBe(3);
  });

  it("answers snapshots with size, empty and forEach", async () => {
    const result = await getDocs(query(songs, where("genre", "==", "rock")));
    expect(result.size).toBe(2);
    expect(result.empty).toBe(false);
    const titles: unknown[] = [];
    result.forEach((d) => titles.push(d.get("title")));
    expect(titles).toEqual(["alpha", "charlie"]);
    expect(result.docChanges().map((c) => [c.type, c.newIndex])).toEqual([
      ["added", 0],
      ["added", 1],
    ]);
  });

  it("reports an invalid query with the server's code", async () => {
    const bad = query(
      songs,
      where("tags", "array-contains", "a"),
      where("tags", "array-contains", "b"),
    );
    const error = await getDocs(bad).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(LyravineError);
    expect((error as LyravineError).code).toBe("invalid-argument");
  });
});
