import { signInWithEmailAndPassword } from "@lyravine/sdk";
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";

import { SeededServer } from "../../test/server";
import type * as Backend from "../backend";

import type * as Libraries from "./libraries";

const kEmail = "library-owner@test.lyravine";
const kPassword = "library-pass";
const kLibrary = "lib-of-owner";

let server: SeededServer;
let libraries: typeof Libraries;
let uid = "";

beforeAll(async () => {
  // Libraries are made by the service, never by the client, so this one is seeded.
  server = await SeededServer.start((operator) => {
    uid = operator.addUser(kEmail, kPassword);
    operator.setDoc(`users/${uid}`, { uid, libraryID: kLibrary });
    operator.setDoc(`libraries/${kLibrary}`, { songs: ["old"] });
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  const backend: typeof Backend = await import("../backend");
  libraries = await import("./libraries");
  await signInWithEmailAndPassword(backend.auth, kEmail, kPassword);
});

afterAll(async () => {
  await server.stop();
});

describe("library", () => {
  it("is found through the user record", async () => {
    expect(await libraries.libraryIdOf(uid)).toBe(kLibrary);
  });

  it("keeps the order of first saving and each id once, losing no concurrent save", async () => {
    const { addToLibrary, readLibrary } = libraries;
    await Promise.all(["a", "b", "c"].map((id) => addToLibrary(kLibrary, id)));
    await addToLibrary(kLibrary, "old");
    await addToLibrary(kLibrary, "d");
    const saved = await readLibrary(kLibrary);
    expect(saved[0]).toBe("old");
    expect(saved.at(-1)).toBe("d");
    expect([...saved].sort()).toEqual(["a", "b", "c", "d", "old"]);
  });

  it("removes every occurrence of an id and nothing else", async () => {
    await libraries.removeFromLibrary(kLibrary, "b");
    await libraries.removeFromLibrary(kLibrary, "never-saved");
    expect(await libraries.readLibrary(kLibrary)).toEqual(expect.not.arrayContaining(["b"]));
    expect(await libraries.readLibrary(kLibrary)).toHaveLength(4);
  });
});
