import { describe, expect, it } from "vitest";

import { encodeValue } from "../src/codec.js";
import { quoteSegment, splitFieldPath } from "../src/field_path.js";
import {
  Bytes,
  doc,
  type Documents,
  getDoc,
  getDocuments,
  LyravineError,
  setDoc,
  Timestamp,
} from "../src/index.js";
import { autoId } from "../src/references.js";

import { type TestServer, useTestServer } from "./server.js";

let server: TestServer;
let db: Documents;

useTestServer((started) => {
  server = started;
  db = getDocuments(started.app());
});

describe("typed values", () => {
  it("writes integral numbers as integers and others as doubles", () => {
    expect(JSON.stringify(encodeValue({ i: 3, d: 2.5, big: 2 ** 64 }))).toBe(
      '{"i":3,"d":2.5,"big":{"$double":18446744073709552000}}',
    );
    expect(encodeValue([NaN, Infinity, -Infinity])).toEqual([
      { $double: "NaN" },
      { $double: "Infinity" },
      { $double: "-Infinity" },
    ]);
  });

  it("wraps a map whose only key starts with $", () => {
    expect(encodeValue({ $key: 1 })).toEqual({ $map: { $key: 1 } });
  });

  it("round-trips every type through the server", async () => {
    const at = new Timestamp(1765760000, 123456000);
    const data = {
      int: 42,
      negative: -7,
      double: 0.5,
      nan: NaN,
      inf: Infinity,
      minusInf: -Infinity,
      text: "héllo 🔥",
      flag: true,
      nothing: null,
      at,
      bytes: Bytes.fromUint8Array(new Uint8Array([0, 1, 254, 255])),
      list: [1, "two", [3], { four: 4 }],
      nested: { a: { b: { c: "deep" } }, $dollar: { $only: "x" } },
    };
    const ref = doc(db, "values", "all");
    await setDoc(ref, data);
    const read = (await getDoc(ref)).data();
    expect(read).toBeDefined();
    expect(read?.["int"]).toBe(42);
    expect(read?.["double"]).toBe(0.5);
    expect(Number.isNaN(read?.["nan"])).toBe(true);
    expect(read?.["inf"]).toBe(Infinity);
    expect(read?.["minusInf"]).toBe(-Infinity);
    expect((read?.["at"] as Timestamp).isEqual(at)).toBe(true);
    expect((read?.["bytes"] as Bytes).toUint8Array()).toEqual(new Uint8Array([0, 1, 254, 255]));
    expect(read).toMatchObject({
      negative: -7,
      text: data.text,
      flag: true,
      nothing: null,
      list: data.list,
      nested: data.nested,
    });
  });

  it("keeps integers and doubles apart in the stored document", async () => {
    const ref = doc(db, "values", "kinds");
    await setDoc(ref, { whole: 1, fraction: 1.5 });
    const response = await fetch(`${server.url}/v1/documents/values/kinds`);
    const text = await response.text();
    expect(text).toMatch(/"whole":1[,}]/);
    expect(text).toContain('"fraction":1.5');
  });

  it("converts Timestamp to and from dates and microseconds", () => {
    const date = new Date("2026-01-02T03:04:05.678Z");
    const at = Timestamp.fromDate(date);
    expect(at.toDate().getTime()).toBe(date.getTime());
    expect(at.toMillis()).toBe(date.getTime());
    expect(Timestamp.fromMicros(at.toMicros()).isEqual(at)).toBe(true);
    expect(Timestamp.fromMicros(-1)).toEqual(new Timestamp(-1, 999999000));
  });
});

describe("paths and ids", () => {
  it.each([
    ["plain", "plain"],
    ["a.b", "`a.b`"],
    ["back`tick", "`back\\`tick`"],
    ["slash\\", "`slash\\\\`"],
  ])("quotes %s as %s and splits it back", (segment, quoted) => {
    expect(quoteSegment(segment)).toBe(quoted);
    expect(splitFieldPath(`${quoted}.x`)).toEqual([segment, "x"]);
  });

  it("makes 20-character ids from letters and digits", () => {
    const ids = new Set(Array.from({ length: 200 }, autoId));
    expect(ids.size).toBe(200);
    for (const id of ids) expect(id).toMatch(/^[A-Za-z0-9]{20}$/);
  });

  it("refuses a collection path where a document path is needed", () => {
    expect(() => doc(db, "users")).toThrow(LyravineError);
    expect(() => doc(db, "users//u1")).toThrow(/empty segment/);
  });

  it("encodes each URL segment on its own", async () => {
    const ref = doc(db, "odd ids", "a?b#c%d");
    await setDoc(ref, { ok: true });
    expect((await getDoc(ref)).get("ok")).toBe(true);
  });
});
