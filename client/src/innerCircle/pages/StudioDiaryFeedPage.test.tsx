import { doc, getDoc, signOut } from "@lyravine/sdk";
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { MemoryRouter, Route, Routes } from "react-router-dom";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { WebSocket } from "ws";

import type * as Backend from "../../backend";
import type * as AuthContext from "../../context/AuthContext";
import { type Person, PremiumHub } from "../services/testing/premiumHub";

import type * as Feed from "./StudioDiaryFeedPage";

// The diary feed with its reaction bars, on the page's own connection against a real server.

const kSlowServer = { timeout: 15000, interval: 100 };
const kNoCounts = { "🔥": 0, "🎧": 0, "🖤": 0, "✨": 0 };

let hub: PremiumHub;
let backend: typeof Backend;
let auth: typeof AuthContext;
let feed: typeof Feed;

beforeAll(async () => {
  hub = await PremiumHub.start(1, (operator, artistId) => {
    operator.setDoc(`users/${artistId}`, { uid: artistId, name: "Nova" });
    const post = (postId: string, fields: object) =>
      operator.setDoc(`users/${artistId}/studioDiaries/${postId}`, {
        createdAt: { $timestamp: 1_000_000 },
        authorId: artistId,
        caption: "",
        reactionCounts: { ...kNoCounts, "✨": 3 },
        ...fields,
      });
    post("text", { type: "text", text: "Mixing day" });
    post("poll", { type: "poll", text: "A kind from a newer client" });
  });
  vi.stubEnv("VITE_SERVICE_URL", hub.url);
  vi.stubGlobal("WebSocket", WebSocket);
  backend = await import("../../backend");
  auth = await import("../../context/AuthContext");
  feed = await import("./StudioDiaryFeedPage");
}, 60_000);

afterEach(async () => {
  await signOut(backend.auth);
});

afterAll(async () => {
  await hub.stop();
});

async function renderAs(person: Person) {
  await hub.signIn(backend.auth, person);
  render(
    <auth.AuthProvider>
      <MemoryRouter initialEntries={[`/inner-circle/${hub.artist.uid}/diary`]}>
        <Routes>
          <Route path="/inner-circle/:artistId/diary" element={<feed.default />} />
        </Routes>
      </MemoryRouter>
    </auth.AuthProvider>,
  );
  await screen.findByText("Mixing day", {}, kSlowServer);
}

describe("StudioDiaryFeedPage", () => {
  it("lets a fan switch kinds without counts, ignoring taps while one is stored", async () => {
    await renderAs(hub.fan(0));
    expect(screen.getByText("Nova's Studio Diaries")).toBeTruthy();
    expect(screen.queryByText("A kind from a newer client")).toBeNull();
    expect(screen.queryByRole("button", { name: "Add Studio Diary" })).toBeNull();
    expect(screen.getByRole("button", { name: "✨" }).textContent).toBe("✨");

    fireEvent.click(screen.getByRole("button", { name: "🔥" }));
    fireEvent.click(screen.getByRole("button", { name: "🎧" }));
    expect(screen.getByRole("button", { name: "🔥" }).getAttribute("aria-pressed")).toBe("true");
    expect(screen.getByRole("button", { name: "🎧" }).getAttribute("aria-pressed")).toBe("false");

    const post = doc(hub.artist.db, "users", hub.artist.uid, "studioDiaries", "text");
    await waitFor(async () => {
      expect((await getDoc(post)).data()?.["reactionCounts"]).toEqual({
        ...kNoCounts,
        "🔥": 1,
        "✨": 3,
      });
    }, kSlowServer);
    expect(screen.getByRole("button", { name: "🔥" }).getAttribute("aria-pressed")).toBe("true");
  });

  it("shows the author the counts on an inert bar, and the way to add a post", async () => {
    await renderAs(hub.artist);
    expect(screen.getByRole("button", { name: "Add Studio Diary" })).toBeTruthy();
    expect(screen.queryByRole("button", { name: "✨" })).toBeNull();
    expect(await screen.findByText("✨ 3", {}, kSlowServer)).toBeTruthy();
  });
});
