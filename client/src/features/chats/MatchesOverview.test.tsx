import { signInWithEmailAndPassword } from "@lyravine/sdk";
import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ComponentType } from "react";
import { MemoryRouter, Route, Routes, useLocation } from "react-router-dom";
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";

import { SeededServer } from "../../../test/server";
import type * as Backend from "../../backend";
import type * as AuthContext from "../../context/AuthContext";

const kEmail = "me@matches.lyravine";
const kPassword = "matches-pass";

let server: SeededServer;
let backend: typeof Backend;
let auth: typeof AuthContext;
let MatchesOverview: ComponentType;
const uid: Record<string, string> = {};

// The people `me` matched, by the category of the match; "gone" has no user record.
const kMatched = [
  { id: "eng", category: "engineers", name: "Enno", artistName: "", genres: ["Techno"] },
  { id: "prod", category: "producers", name: "Pia", artistName: "DJ Kobalt", genres: ["Rock"] },
  { id: "writer", category: "writers", name: "Wim", artistName: "", genres: ["Soul"] },
  { id: "singer", category: "singers", name: "Sue", artistName: "", genres: [] },
  { id: "gone", category: "engineers", name: "", artistName: "", genres: [] },
];

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    uid["me"] = operator.addUser(kEmail, kPassword);
    operator.setDoc(`users/${uid["me"]}`, { uid: uid["me"], name: "Me" });
    for (const { id, category, name, artistName, genres } of kMatched) {
      operator.setDoc(`users/${uid["me"]}/matches/${id}`, {
        matchDate: { $timestamp: 1_000_000 },
        uid: id,
        category,
      });
      if (id === "gone") continue;
      const picture = id === "singer" ? {} : { profileImageURL: `https://pictures.test/${id}.jpg` };
      operator.setDoc(`users/${id}`, { uid: id, name, artistName, genres, ...picture });
    }
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  backend = await import("../../backend");
  auth = await import("../../context/AuthContext");
  ({ default: MatchesOverview } = await import("./MatchesOverview"));
  await signInWithEmailAndPassword(backend.auth, kEmail, kPassword);
});

afterAll(async () => {
  await server.stop();
});

function LocationProbe() {
  return <output aria-label="location">{useLocation().pathname}</output>;
}

async function renderMatches() {
  render(
    <auth.AuthProvider>
      <MemoryRouter initialEntries={["/communities/matches"]}>
        <Routes>
          <Route path="/communities/matches" element={<MatchesOverview />} />
          <Route path="*" element={null} />
        </Routes>
        <LocationProbe />
      </MemoryRouter>
    </auth.AuthProvider>,
  );
  await screen.findByRole("heading", { name: "Matches" });
}

async function shownNames(): Promise<string[]> {
  const list = await screen.findByRole("list");
  return within(list)
    .queryAllByRole("button")
    .map((entry) => entry.textContent ?? "")
    .sort();
}

describe("MatchesOverview", () => {
  it("reads the matches of the chosen category, songwriters only under All Matches", async () => {
    const user = userEvent.setup();
    await renderMatches();
    expect(screen.getByRole("button", { name: "All Matches", pressed: true })).toBeTruthy();
    await screen.findByText("Wim");
    const cases: [string, string[]][] = [
      ["Engineers", ["Enno"]],
      ["Producers", ["Pia"]],
      ["Singers", ["Sue"]],
      ["Managers", []],
      ["Instrumentalists", []],
      ["All Matches", ["Enno", "Pia", "Sue", "Wim"]],
    ];
    for (const [label, names] of cases) {
      await user.click(screen.getByRole("button", { name: label }));
      expect(screen.getByRole("button", { name: label, pressed: true })).toBeTruthy();
      if (names.length === 0) await screen.findByText("No Matches found.");
      else await screen.findByText(names[0] ?? "");
      expect(await shownNames(), label).toEqual(names);
    }
  });

  it("searches what it read on every keystroke, any word in name, artist name or genre", async () => {
    const user = userEvent.setup();
    await renderMatches();
    await screen.findByText("Wim");
    const original = globalThis.fetch;
    const requests = vi.spyOn(globalThis, "fetch").mockImplementation(original);
    const search = screen.getByPlaceholderText("Search Matches");
    await user.type(search, "kobalt SOUL");
    expect(await shownNames()).toEqual(["Pia", "Wim"]);
    await user.clear(search);
    await user.type(search, "techn");
    expect(await shownNames()).toEqual(["Enno"]);
    await user.type(search, "o jazz");
    expect(await shownNames()).toEqual(["Enno"]);
    await user.clear(search);
    await user.type(search, "nobody");
    expect(screen.getByText("No Matches found.")).toBeTruthy();
    expect(requests).not.toHaveBeenCalled();
    requests.mockRestore();
  });

  it("opens the conversation of a match and shows the fallback picture without one", async () => {
    const user = userEvent.setup();
    await renderMatches();
    const sue = await screen.findByRole("button", { name: "Sue" });
    expect(sue.querySelector("img")?.getAttribute("src")).toBe("/default-profile.png");
    const pia = screen.getByRole("button", { name: "Pia" });
    expect(pia.querySelector("img")?.getAttribute("src")).toBe("https://pictures.test/prod.jpg");
    await user.click(sue);
    expect(screen.getByRole("status", { name: "location" }).textContent).toBe(
      "/communities/chat/singer",
    );
  });
});
