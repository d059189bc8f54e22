import {
  createApp,
  doc,
  getAuth,
  getDocuments,
  setDoc,
  signInWithEmailAndPassword,
  signOut,
} from "@lyravine/sdk";
import { act, fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ComponentType } from "react";
import { MemoryRouter, Route, Routes, useLocation, useNavigate } from "react-router-dom";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { SeededServer } from "../../../test/server";
import type * as SongRecords from "../../../test/songRecords";
import type * as Backend from "../../backend";
import type * as AuthContext from "../../context/AuthContext";
import type * as PlayerContext from "../../player/PlayerContext";
import { getBerlinISOWeek } from "../../utils/weekKey";

const kArtistEmail = "genre-artist@test.lyravine";
const kPassword = "genre-pass";
// Qualifying playlists beyond the 30 the view lists.
const kFillers = 30;

let server: SeededServer;
let artistUid = "";
let GenreView: ComponentType;
let backend: typeof Backend;
let auth: typeof AuthContext;
let player: typeof PlayerContext;
let songRecords: typeof SongRecords;

function song(title: string, artist: string, genre = "R&B") {
  return { title, artist, artistID: "x", genre, genre_lower: genre.toLowerCase() };
}

function playlist(name: string, genrePercentage: number, likeCount: number, fields = {}) {
  return { name, isPublic: true, dominantGenre: "r&b", genrePercentage, likeCount, ...fields };
}

beforeAll(async () => {
  const week = getBerlinISOWeek();
  server = await SeededServer.start((operator) => {
    artistUid = operator.addUser(kArtistEmail, kPassword);
    operator.setDoc(`users/${artistUid}`, {
      uid: artistUid,
      name: "Gina",
      isArtist: true,
      artistName: "Gina G",
    });
    operator.setDoc("songs/g-rock", song("Rock", "John"));
    operator.setDoc("songs/g-rocky", song("Rocky", "Ann"));
    operator.setDoc("songs/g-kiss", song("Soul Kiss", "Jo"));
    operator.setDoc("songs/p-pop", song("Pop One", "Pia", "Pop"));

    operator.setDoc("playlists/at-65", playlist("At 65", 65, 5000));
    operator.setDoc("playlists/over-65", playlist("Just Over", 65.01, 1000));
    operator.setDoc("playlists/private", playlist("Private", 90, 900, { isPublic: false }));
    operator.setDoc("playlists/pop", playlist("Pop Mix", 90, 800, { dominantGenre: "pop" }));
    for (let n = 1; n <= kFillers; n++) {
      const id = `filler-${String(n).padStart(2, "0")}`;
      operator.setDoc(`playlists/${id}`, playlist(`Filler ${n}`, 80, n));
    }

    const entry = (songId: string, score: number) => ({ songId, artistId: "x", score });
    operator.setDoc(`charts/weekly/${week}/GENRE_RANDB`, {
      ranking: [entry("g-rocky", 9), entry("gone", 8), entry("g-rock", 7)],
    });
    // An id written with the genre as it stands is not the chart's id.
    operator.setDoc(`charts/weekly/${week}/GENRE_R&B`, { ranking: [entry("g-kiss", 99)] });

    operator.setDoc("users/ar-one", { uid: "ar-one", artistName: "One", profileImageURL: "1" });
    operator.setDoc("users/ar-zero", { uid: "ar-zero", artistName: "Zero" });
    operator.setDoc("users/ar-three", { uid: "ar-three", artistName: "Three" });
    operator.setDoc(`artistCharts/weekly/${week}/GENRE_RANDB`, {
      ranking: [
        { artistId: "ar-one", score: 5 },
        { artistId: "ar-zero", score: 0 },
        { artistId: "gone", score: 50 },
        { artistId: artistUid, score: 3 },
        { artistId: "ar-three", score: 12 },
        { score: 30 },
      ],
    });
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  backend = await import("../../backend");
  auth = await import("../../context/AuthContext");
  player = await import("../../player/PlayerContext");
  // Imported after the address is set: the record helper reaches the page's connection.
  songRecords = await import("../../../test/songRecords");
  ({ default: GenreView } = await import("./GenreView"));
});

afterAll(async () => {
  await server.stop();
});

afterEach(async () => {
  await signOut(backend.auth);
  vi.restoreAllMocks();
});

/** What the player holds, where the view went, and a way to open another genre in place. */
function Probe() {
  const { pathname } = useLocation();
  const navigate = useNavigate();
  const { currentSong, queue } = player.usePlayer();
  const queued = queue.map((item) => item.id).join(",");
  return (
    <>
      <output aria-label="probe">{`${pathname} ${currentSong?.id ?? "-"} [${queued}]`}</output>
      <button type="button" onClick={() => navigate("/genre/Pop")}>
        Open Pop
      </button>
    </>
  );
}

async function renderGenre(genre: string) {
  render(
    <auth.AuthProvider>
      <player.PlayerProvider>
        <MemoryRouter initialEntries={[`/genre/${genre}`]}>
          <Routes>
            <Route path="/genre/:genreName" element={<GenreView />} />
            <Route path="*" element={null} />
          </Routes>
          <Probe />
        </MemoryRouter>
      </player.PlayerProvider>
    </auth.AuthProvider>,
  );
  await screen.findByRole("heading", { level: 1 });
}

function probe(): string {
  return screen.getByRole("status", { name: "probe" }).textContent ?? "";
}

function rowTexts(): string[] {
  return screen.queryAllByRole("listitem").map((row) => row.textContent ?? "");
}

/** Clicks a segment and waits until every request the click started has its answer. */
async function chooseSegmentAndSettle(name: string) {
  const original = globalThis.fetch;
  const sent: Promise<unknown>[] = [];
  const spy = vi.spyOn(globalThis, "fetch").mockImplementation((input, init) => {
    const answer = original(input, init);
    sent.push(answer);
    return answer;
  });
  await chooseSegment(name);
  await vi.waitFor(() => expect(sent.length).toBeGreaterThan(0));
  await Promise.allSettled(sent);
  await act(() => new Promise((done) => setTimeout(done, 50)));
  spy.mockRestore();
}

async function chooseSegment(name: string) {
  await userEvent.click(screen.getByRole("button", { name }));
}

describe("GenreView", () => {
  it("lists the genre's songs and filters them on title and artist joined", async () => {
    await renderGenre("R&B");
    expect(screen.getByRole("heading", { name: "R&B" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "songs" }).getAttribute("aria-pressed")).toBe("true");
    await vi.waitFor(() => expect(rowTexts()).toHaveLength(3));
    const field = screen.getByPlaceholderText("Search songs...");
    for (const [text, expected] of [
      ["rockjohn", ["RockJohn"]],
      ["KJ", ["RockJohn"]],
      ["ROCKY", ["RockyAnn"]],
      ["o", ["RockJohn", "RockyAnn", "Soul KissJo"]],
      ["rock john", []],
    ] as const) {
      fireEvent.change(field, { target: { value: text } });
      expect(rowTexts().sort()).toEqual(expected);
    }

    fireEvent.change(field, { target: { value: "rock" } });
    await userEvent.click(screen.getByText("Rocky"));
    await vi.waitFor(() => expect(probe()).toMatch(/ g-rocky \[/));
    expect(probe()).toMatch(/\[(g-rock,g-rocky|g-rocky,g-rock)\]$/);
  });

  it("lists public playlists over 65 % of the genre, most liked first, at most 30", async () => {
    await renderGenre("R&B");
    await chooseSegment("playlists");
    await vi.waitFor(() => expect(rowTexts()).toHaveLength(30));
    const fillers = Array.from({ length: 29 }, (_, at) => `Filler ${kFillers - at}`);
    expect(rowTexts()).toEqual(["Just Over", ...fillers]);
    await userEvent.click(screen.getByText("Just Over"));
    expect(probe()).toMatch(/^\/playlist\/over-65 /);
  });

  it("reads this week's chart with the id GENRE_RANDB and plays it as the queue", async () => {
    await renderGenre("R&B");
    await chooseSegment("charts");
    await vi.waitFor(() => expect(rowTexts()).toEqual(["#1RockyAnn", "#2RockJohn"]));
    await userEvent.click(screen.getByText("Rock"));
    await vi.waitFor(() => expect(probe()).toMatch(/ g-rock \[g-rocky,g-rock\]$/));
  });

  it("ranks the charted artists by score, leaving out zero scores and missing users", async () => {
    await signInWithEmailAndPassword(backend.auth, kArtistEmail, kPassword);
    await renderGenre("R&B");
    await chooseSegment("artists");
    await vi.waitFor(() => expect(rowTexts()).toEqual(["#1Three", "#2One", "#3Gina G"]));
    const ranks = screen.getAllByText(/^#\d$/).map((rank) => rank.className);
    expect(ranks).toEqual(["genre-rank is-gold", "genre-rank is-silver", "genre-rank is-bronze"]);
    await userEvent.click(screen.getByText("Gina G"));
    expect(probe()).toMatch(/^\/profile /);
  });

  it("shows every segment empty for a genre with nothing in it", async () => {
    await renderGenre("Foo");
    for (const segment of ["playlists", "charts", "artists", "songs"]) {
      await chooseSegmentAndSettle(segment);
      expect(rowTexts()).toEqual([]);
    }
  });

  it("reads again on each change of segment and of genre", async () => {
    await renderGenre("R&B");
    await vi.waitFor(() => expect(rowTexts()).toHaveLength(3));
    await chooseSegment("charts");
    await vi.waitFor(() => expect(rowTexts()).toHaveLength(2));

    // A song published meanwhile shows once the songs are chosen again.
    const app = createApp({ serviceUrl: server.url });
    await signInWithEmailAndPassword(getAuth(app), kArtistEmail, kPassword);
    const record = songRecords.testSongRecord("g-new", artistUid, { title: "Fresh", genre: "R&B" });
    await setDoc(doc(getDocuments(app), "songs", "g-new"), { ...record });
    await chooseSegment("songs");
    await screen.findByText("Fresh");

    await userEvent.click(screen.getByRole("button", { name: "Open Pop" }));
    await screen.findByRole("heading", { name: "Pop" });
    await vi.waitFor(() => expect(rowTexts()).toEqual(["Pop OnePia"]));
  });
});
