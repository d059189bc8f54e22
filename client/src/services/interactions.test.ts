import { signInWithEmailAndPassword, signOut } from "@lyravine/sdk";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { SeededServer } from "../../test/server";
import type * as Backend from "../backend";

import type * as Interactions from "./interactions";

const kEmail = "tracker@test.lyravine";
const kPassword = "tracker-pass";

let server: SeededServer;
let backend: typeof Backend;
let tracking: typeof Interactions;

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    operator.addUser(kEmail, kPassword);
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  backend = await import("../backend");
  tracking = await import("./interactions");
});

afterAll(async () => {
  await server.stop();
});

afterEach(async () => {
  vi.restoreAllMocks();
  await signOut(backend.auth);
});

/** The bodies of the calls to the interaction callable among the page's requests. */
function callableRequests(spy: { mock: { calls: Parameters<typeof fetch>[] } }): unknown[] {
  return spy.mock.calls
    .filter(([input]) => String(input).endsWith("/trackSongInteractionV3"))
    .map(([, init]) => JSON.parse(String(init?.body)));
}

describe("interaction tracking", () => {
  it.each([
    ["de-DE", "DE"],
    ["en-US", "US"],
    ["pt-BR", "BR"],
    ["de", "GLOBAL"],
    ["zh-Hant-TW", "TW"],
    ["not a tag!", "GLOBAL"],
  ])("reports %s as %s", (tag, country) => {
    expect(tracking.countryOf(tag)).toBe(country);
  });

  it("names a chart item's song by songID and keeps playSeconds to streams", () => {
    const chartItem = { id: "rank-1", songID: "song-9", artistID: "artist-2" };
    expect(tracking.interactionOf(chartItem, "stream", "DE", 30)).toEqual({
      songId: "song-9",
      artistId: "artist-2",
      type: "stream",
      country: "DE",
      playSeconds: 30,
    });
    expect(tracking.interactionOf({ id: "s", artistId: "a" }, "save", "GLOBAL")).toEqual({
      songId: "s",
      artistId: "a",
      type: "save",
      country: "GLOBAL",
    });
  });

  it("sends nothing for a signed-out listener", async () => {
    const spy = vi.spyOn(globalThis, "fetch");
    await expect(tracking.trackSave({ id: "s", artistID: "a" })).resolves.toBe(false);
    expect(callableRequests(spy)).toEqual([]);
  });

  it("sends a signed-in listener's report to the backend once", async () => {
    await signInWithEmailAndPassword(backend.auth, kEmail, kPassword);
    const spy = vi.spyOn(globalThis, "fetch");
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    await tracking.trackStream({ id: "s", artistID: "a" }, 31);
    const requests = callableRequests(spy);
    expect(requests).toHaveLength(1);
    expect(requests[0]).toMatchObject({ data: { songId: "s", type: "stream", playSeconds: 31 } });
  });
});
