import { doc, getDoc, signInWithEmailAndPassword, signOut } from "@lyravine/sdk";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { SeededServer } from "../../test/server";
import type * as Backend from "../backend";

import type * as AddSongToLibrary from "./addSongToLibrary";

const kSaverEmail = "saver@test.lyravine";
const kNoLibraryEmail = "no-library@test.lyravine";
const kPassword = "saver-pass";

const song = {
  id: "s1",
  title: "Saved",
  artist: "Ann",
  artistID: "ann",
  songURL: "",
  previewURL: "",
  coverURL: "",
};

let server: SeededServer;
let saver: string;
let noLibrary: string;
let backend: typeof Backend;
let library: typeof AddSongToLibrary;

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    saver = operator.addUser(kSaverEmail, kPassword);
    operator.setDoc(`users/${saver}`, { uid: saver, libraryID: "lib-saver" });
    operator.setDoc("libraries/lib-saver", { songs: ["s0"] });
    noLibrary = operator.addUser(kNoLibraryEmail, kPassword);
    operator.setDoc(`users/${noLibrary}`, { uid: noLibrary });
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  backend = await import("../backend");
  library = await import("./addSongToLibrary");
});

afterAll(async () => {
  await server.stop();
});

afterEach(async () => {
  vi.restoreAllMocks();
  await signOut(backend.auth);
});

describe("Add to Library", () => {
  it("adds the song once, reports the save and confirms it", async () => {
    await signInWithEmailAndPassword(backend.auth, kSaverEmail, kPassword);
    const alert = vi.spyOn(window, "alert").mockImplementation(() => undefined);
    const fetch = vi.spyOn(globalThis, "fetch");
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    await library.addSongToLibrary(song, saver);
    await library.addSongToLibrary(song, saver);

    const stored = await getDoc(doc(backend.db, "libraries", "lib-saver"));
    expect(stored.data()?.["songs"]).toEqual(["s0", "s1"]);
    expect(alert.mock.calls).toEqual([
      ["Song added to your Library"],
      ["Song added to your Library"],
    ]);
    // The save is reported without waiting for it.
    await vi.waitFor(() => {
      const saves = fetch.mock.calls.filter(([input]) =>
        String(input).endsWith("/trackSongInteractionV3"),
      );
      expect(saves).toHaveLength(2);
    });
  });

  it("only logs when the user record names no library", async () => {
    await signInWithEmailAndPassword(backend.auth, kNoLibraryEmail, kPassword);
    const alert = vi.spyOn(window, "alert").mockImplementation(() => undefined);
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    await library.addSongToLibrary(song, noLibrary);
    expect(alert).not.toHaveBeenCalled();
    expect(error).toHaveBeenCalledOnce();
  });
});
