import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ComponentType } from "react";
import { MemoryRouter, Route, Routes, useLocation } from "react-router-dom";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { SeededServer } from "../../../test/server";

let server: SeededServer;
let ChartsSection: ComponentType;

function entry(songId: string, score: number) {
  return { songId, artistId: "ann", score, streams: 1, saves: 0, playlistAdds: 0, shares: 0 };
}

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    operator.setDoc("charts/weekly/meta/info", { latestWeek: "2026-W51" });
    for (const [id, title] of [
      ["one", "One"],
      ["two", "Two"],
      ["three", "Three"],
      ["four", "Four"],
      ["untitled", ""],
    ] as const) {
      operator.setDoc(`songs/${id}`, { title, artist: "Ann", coverURL: `https://c.test/${id}` });
    }
    // Stored out of order: the card must still show the three highest scores.
    operator.setDoc("charts/weekly/2026-W51/GLOBAL", {
      ranking: [
        entry("four", 15),
        entry("three", 10),
        entry("one", 30),
        { songId: 7, score: 99 },
        entry("two", 20),
      ],
    });
    // A deleted song is left out of the card, and a song without a title reads "Song".
    operator.setDoc("charts/weekly/2026-W51/DE", {
      ranking: [entry("gone", 9), entry("untitled", 8), entry("one", 7)],
    });
    operator.setDoc("charts/weekly/2026-W51/TRENDING", { ranking: [] });
    operator.setDoc("charts/weekly/2026-W51/SA", { ranking: [entry("two", 1)] });
    operator.setDoc("charts/weekly/2026-W51/OC", { ranking: [entry("three", 1)] });
    operator.setDoc("charts/weekly/2026-W51/GENRE_POP", { ranking: [entry("one", 1)] });
    operator.setDoc("charts/weekly/2026-W50/HOTTEST", { ranking: [entry("one", 1)] });
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  ({ default: ChartsSection } = await import("./ChartsSection"));
});

afterAll(async () => {
  await server.stop();
});

afterEach(() => {
  vi.restoreAllMocks();
});

function Where() {
  const { pathname } = useLocation();
  return <p>{`At ${pathname}`}</p>;
}

function renderSection() {
  render(
    <MemoryRouter initialEntries={["/explore"]}>
      <Routes>
        <Route path="/explore" element={<ChartsSection />} />
        <Route path="*" element={<Where />} />
      </Routes>
    </MemoryRouter>,
  );
}

function card(title: string): HTMLElement {
  return screen.getByText(title).closest("button") as HTMLElement;
}

describe("ChartsSection", () => {
  it("shows a card per chart of the latest week, genre charts aside, in chart order", async () => {
    renderSection();
    expect(screen.getByRole("heading").textContent).toBe("Weekly Charts");
    await screen.findByText("Global Charts");
    const titles = screen
      .getAllByRole("button")
      .map((button) => button.querySelector(".chart-card-title")?.textContent);
    expect(titles).toEqual(["Germany", "Global Charts", "Trending", "South America", "Oceania"]);
    expect(within(card("Global Charts")).getByText("Week 51 · 2026")).toBeTruthy();
  });

  it("leads a card with the three highest scores, front cover first", async () => {
    renderSection();
    await screen.findByText("① One");
    const global = card("Global Charts");
    expect(
      within(global)
        .getAllByRole("listitem")
        .map((item) => item.textContent),
    ).toEqual(["① One", "② Two", "③ Four"]);
    const covers = [...global.querySelectorAll("img")].map((img) => [img.className, img.src]);
    expect(covers).toEqual([
      ["is-front", "https://c.test/one"],
      ["is-left", "https://c.test/two"],
      ["is-right", "https://c.test/four"],
    ]);
    await vi.waitFor(() =>
      expect(
        within(card("Germany"))
          .getAllByRole("listitem")
          .map((item) => item.textContent),
      ).toEqual(["① Song", "② One"]),
    );
    expect(within(card("Trending")).getByText("Loading...")).toBeTruthy();
  });

  it("opens the chart of a card", async () => {
    renderSection();
    await userEvent.click(await screen.findByText("Oceania"));
    expect(screen.getByText("At /charts/OC/2026-W51")).toBeTruthy();
  });

  it("shows no cards without the chart index", async () => {
    await server.whileStopped((operator) =>
      operator.run(["docs", "delete", "charts/weekly/meta/info"]),
    );
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    renderSection();
    await vi.waitFor(() => expect(warn).toHaveBeenCalledWith("❌ No charts meta found"));
    expect(screen.queryAllByRole("button")).toEqual([]);
  });
});
