import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ComponentType } from "react";
import { Link, MemoryRouter, Route, Routes } from "react-router-dom";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { SeededServer } from "../../../test/server";
import type * as PlayerContext from "../../player/PlayerContext";

let server: SeededServer;
let SingleChartsView: ComponentType;
let player: typeof PlayerContext;

function entry(songId: string, score: number, counts: Record<string, number> = {}) {
  return {
    songId,
    artistId: "ann",
    score,
    streams: 0,
    saves: 0,
    playlistAdds: 0,
    shares: 0,
    ...counts,
  };
}

function ranking(songIds: string[]) {
  return { ranking: songIds.map((songId, at) => entry(songId, 100 - at)) };
}

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    for (const id of ["a", "b", "c", "d", "e", "f"]) {
      operator.setDoc(`songs/${id}`, {
        title: `Song ${id.toUpperCase()}`,
        artist: "Ann",
        artistID: "ann",
        coverURL: `https://covers.test/${id}.jpg`,
        previewURL: `https://previews.test/${id}.wav`,
      });
    }
    // "gone" was deleted after the chart was published; a malformed entry is skipped too.
    operator.setDoc("charts/weekly/2027-W01/GLOBAL", {
      ranking: [
        entry("a", 90, { streams: 1204, saves: 88, playlistAdds: 31, shares: 12 }),
        entry("gone", 80),
        { songId: "b", score: "high" },
        entry("b", 70, { streams: 1, saves: 1, playlistAdds: 1, shares: 1 }),
        ...["c", "d", "e", "f"].map((id, at) => entry(id, 60 - at)),
      ],
    });
    // The week before 2027-W01 is 2026-W53; 2026-W52 would give other marks.
    operator.setDoc(
      "charts/weekly/2026-W53/GLOBAL",
      ranking(["a", "c", "gone", "b", "f", "c", "d"]),
    );
    operator.setDoc("charts/weekly/2026-W52/GLOBAL", ranking(["f", "e", "d", "c", "b", "a"]));
    // No trending chart was published for 2026-W53.
    operator.setDoc("charts/weekly/2027-W01/TRENDING", {
      ranking: [entry("e", 50, { streams: 7, previousScore: 410 }), entry("d", 40)],
    });
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  player = await import("../../player/PlayerContext");
  ({ default: SingleChartsView } = await import("./SingleChartsView"));
});

afterAll(async () => {
  await server.stop();
});

beforeEach(() => {
  // jsdom cannot play audio; the player only needs its element to answer.
  vi.spyOn(HTMLMediaElement.prototype, "play").mockResolvedValue(undefined);
  vi.spyOn(HTMLMediaElement.prototype, "pause").mockReturnValue(undefined);
  vi.spyOn(console, "log").mockImplementation(() => undefined);
});

afterEach(() => {
  vi.restoreAllMocks();
});

/** What the player holds: the current song with its id, and the queue's song ids. */
function PlayerProbe() {
  const { currentSong, queue } = player.usePlayer();
  const ids = queue.map((song) => song.songID).join(",");
  return <output aria-label="player">{`${currentSong?.songID ?? "-"} [${ids}]`}</output>;
}

function renderChart(path: string) {
  render(
    <player.PlayerProvider>
      <MemoryRouter initialEntries={[path]}>
        <Routes>
          <Route path="/charts/:type/:week" element={<SingleChartsView />} />
        </Routes>
        <Link to="/charts/TRENDING/2027-W01">to trending</Link>
        <PlayerProbe />
      </MemoryRouter>
    </player.PlayerProvider>,
  );
}

/** Waits until every request made, including those that answers start, has been answered. */
async function settled(requests: Promise<Response>[]): Promise<void> {
  let seen = -1;
  while (seen !== requests.length) {
    seen = requests.length;
    await Promise.allSettled(requests);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

/** Each row as "position title mark". */
function rowSummaries(): string[] {
  return screen.getAllByRole("listitem").map((row) => {
    const position = row.querySelector(".chart-row-position")?.textContent ?? "";
    const title = row.querySelector("strong")?.textContent ?? "";
    const mark = row.querySelector(".chart-row-movement")?.textContent ?? "";
    return `${position} ${title} ${mark}`;
  });
}

describe("SingleChartsView", () => {
  it("marks movement against 2026-W53, skipping deleted songs and counting duplicates late", async () => {
    renderChart("/charts/global/2027-W01");
    await screen.findByText("Song F");
    expect(screen.getByRole("heading").textContent).toBe("GLOBAL Charts");
    expect(screen.getByText("Week 2027-W01")).toBeTruthy();
    expect(rowSummaries()).toEqual([
      "#1👑 Song A -",
      // Last week "gone" still held place 3, so b stood fourth.
      "#2 Song B ▲ 2",
      // Listed second and sixth last week: the later place counts.
      "#3 Song C ▲ 3",
      "#4 Song D ▲ 3",
      "#5 Song E NEW",
      "#6 Song F ▼ 1",
    ]);
    const first = screen.getAllByRole("listitem")[0] as HTMLElement;
    expect(first.querySelector(".chart-row-position")?.className).toContain("is-gold");
    expect(within(first).getByText("1,204 streams · 88 saves · 31 playlist adds · 12 shares"));
    expect(screen.getByText("1 stream · 1 save · 1 playlist add · 1 share")).toBeTruthy();
  });

  it("plays a row with the whole chart as the queue", async () => {
    renderChart("/charts/GLOBAL/2027-W01");
    await userEvent.click(await screen.findByText("Song C"));
    await vi.waitFor(() =>
      expect(screen.getByRole("status", { name: "player" }).textContent).toBe("c [a,b,c,d,e,f]"),
    );
  });

  it("reloads on a route change, and a late answer for the old route is dropped", async () => {
    let releaseGlobal = () => {};
    const held = new Promise<void>((resolve) => (releaseGlobal = resolve));
    const requests: Promise<Response>[] = [];
    const original = globalThis.fetch;
    vi.spyOn(globalThis, "fetch").mockImplementation((input, init) => {
      const answer = original(input, init);
      const shown = String(input).includes("/charts/weekly/2027-W01/GLOBAL")
        ? held.then(() => answer)
        : answer;
      requests.push(shown);
      return shown;
    });
    renderChart("/charts/GLOBAL/2027-W01");
    await userEvent.click(screen.getByText("to trending"));
    await screen.findByText("Song D");
    releaseGlobal();
    await settled(requests);
    // Without a previous trending chart every song is new; last week's score explains it.
    expect(rowSummaries()).toEqual(["#1👑 Song E NEW", "#2 Song D NEW"]);
    expect(screen.getByText("7 streams · 0 saves · 0 playlist adds · 0 shares · last week 410"));
  });

  it.each(["/charts/xx/not-a-week", "/charts/GLOBAL/2027-W02", "/charts/%2F%2F/__x"])(
    "shows no rows and throws nothing for %s",
    async (path) => {
      const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
      renderChart(path);
      await screen.findByRole("heading");
      await new Promise((resolve) => setTimeout(resolve, 300));
      expect(screen.queryAllByRole("listitem")).toEqual([]);
      errors.mockRestore();
    },
  );
});
