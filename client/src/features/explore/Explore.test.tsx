import { signInWithEmailAndPassword, signOut } from "@lyravine/sdk";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ComponentType } from "react";
import { MemoryRouter, Route, Routes, useLocation } from "react-router-dom";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { SeededServer } from "../../../test/server";
import type * as Backend from "../../backend";
import type * as AuthContext from "../../context/AuthContext";
import type * as PlayerContext from "../../player/PlayerContext";
import { kGenres } from "../../records/genres";

const kEmail = "explore-me@test.lyravine";
const kPassword = "explore-pass";
const kPlaceholder = "Search songs, artists or playlists";
// Longer than an index key: the two titles differ only after the 1,999th character.
const kLongPaste = `${"l".repeat(1999)}a`;
const kLongTitle = `${kLongPaste} tail`;

let server: SeededServer;
let me = "";
let Explore: ComponentType;
let backend: typeof Backend;
let auth: typeof AuthContext;
let player: typeof PlayerContext;

function artist(uid: string, name: string, fields: object = {}) {
  return { uid, name, name_lower: name.toLowerCase(), isArtist: true, genre: "Pop", ...fields };
}

function song(title: string, fields: object = { preRelease: false }) {
  return { title, title_lower: title.toLowerCase(), artist: "Someone", artistID: "x", ...fields };
}

function playlist(name: string, fields: object = {}) {
  return { name, name_lower: name.toLowerCase(), isPublic: true, ...fields };
}

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    me = operator.addUser(kEmail, kPassword);
    const users: Record<string, object> = {
      [me]: artist(me, "Nelly Me", { artistName: "Zed" }),
      "a-neon": artist("a-neon", "Neon Tide"),
      "a-hidden": artist("a-hidden", "Nebula Hidden", { isVisibleInSearch: false }),
      "a-shown": artist("a-shown", "Nemo Shown", { isVisibleInSearch: true }),
      "a-named": artist("a-named", "Other", { artistName: "Nexus" }),
      "a-nova": artist("a-nova", "Nova", { isHottestArtist: true, genre: "Soul" }),
      "l-ned": { uid: "l-ned", name: "Ned Listener", name_lower: "ned listener", isArtist: false },
    };
    for (const [uid, fields] of Object.entries(users)) operator.setDoc(`users/${uid}`, fields);
    const songs: Record<string, object> = {
      "s-dawn": song("New Dawn"),
      "s-next": song("Ne xt"),
      "s-pre": song("Nectar", { preRelease: true }),
      "s-unmarked": song("Neverland", {}),
      "s-slash": song("\\o/ Backslash"),
      "s-percent": song("100% Pure"),
      "s-quoted": song('"Quoted" Song'),
      "s-apostrophe": song("It's Fine"),
      "s-fire": song("🔥 Fire"),
      "s-long": song(kLongTitle),
      "s-long-other": song(`${"l".repeat(1999)}b tail`),
    };
    for (const [id, fields] of Object.entries(songs)) operator.setDoc(`songs/${id}`, fields);
    const playlists: Record<string, object> = {
      "p-wave": playlist("New Wave"),
      "p-nerd": playlist("Nerd Mix", { isPublic: false, playlistScore: 99 }),
      "p-one": playlist("Top One", { playlistScore: 10, coverURLs: ["a", "b", "c"] }),
      "p-two": playlist("Top Two", { playlistScore: 50 }),
    };
    for (const [id, fields] of Object.entries(playlists))
      operator.setDoc(`playlists/${id}`, fields);
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  backend = await import("../../backend");
  auth = await import("../../context/AuthContext");
  player = await import("../../player/PlayerContext");
  ({ default: Explore } = await import("./Explore"));
});

afterAll(async () => {
  await server.stop();
});

afterEach(async () => {
  await signOut(backend.auth);
  vi.restoreAllMocks();
});

/** Where the view went, and what the player holds. */
function Elsewhere() {
  const { pathname } = useLocation();
  const { currentSong } = player.usePlayer();
  return <output aria-label="elsewhere">{`${pathname} playing:${currentSong?.id ?? "-"}`}</output>;
}

/** Renders the view and waits until the session is known and the field is there. */
async function renderExplore(entry = "/explore") {
  render(
    <auth.AuthProvider>
      <player.PlayerProvider>
        <MemoryRouter initialEntries={[entry]}>
          <Routes>
            <Route path="/explore" element={<Explore />} />
            <Route path="*" element={<Elsewhere />} />
          </Routes>
        </MemoryRouter>
      </player.PlayerProvider>
    </auth.AuthProvider>,
  );
  await screen.findByPlaceholderText(kPlaceholder);
}

/** Whether a request is a prefix lookup: its range ends at the key followed by U+F8FF. */
function isPrefixLookup(init: RequestInit | undefined): boolean {
  return typeof init?.body === "string" && init.body.includes("\uf8ff");
}

/**
 * Watches the page's prefix lookups; `settled` waits until every lookup sent so far has its
 * answer and the view has rendered it.
 */
function watchLookups() {
  const original = globalThis.fetch;
  const sent: Promise<unknown>[] = [];
  vi.spyOn(globalThis, "fetch").mockImplementation((input, init) => {
    const answer = original(input, init);
    if (isPrefixLookup(init)) sent.push(answer);
    return answer;
  });
  return {
    get count() {
      return sent.length;
    },
    async settled() {
      await Promise.allSettled(sent);
      await act(() => new Promise((done) => setTimeout(done, 50)));
    },
  };
}

type Shown = Partial<Record<"Artists" | "Playlists" | "Songs", string[]>>;

/** The names in bold of every result section shown, by section. */
function shownResults(): Shown {
  const shown: Shown = {};
  for (const section of ["Artists", "Playlists", "Songs"] as const) {
    const region = screen.queryByRole("region", { name: section });
    if (region) {
      shown[section] = Array.from(region.querySelectorAll("strong"), (name) => name.textContent);
    }
  }
  return shown;
}

function searchField(): HTMLInputElement {
  return screen.getByPlaceholderText(kPlaceholder);
}

/** Puts the whole text into the field at once, as a paste does. */
function paste(text: string) {
  fireEvent.change(searchField(), { target: { value: text } });
}

const kSearchCases: [string, string, Shown][] = [
  [
    "a prefix finds artists by name, public playlists and released songs",
    "ne",
    {
      Artists: ["Nelly Me", "Nemo Shown", "Neon Tide"],
      Playlists: ["New Wave"],
      Songs: ["Ne xt", "New Dawn"],
    },
  ],
  ["capitals are looked up lower-cased", "NeW", { Playlists: ["New Wave"], Songs: ["New Dawn"] }],
  ["a trailing space is part of the key", "ne ", { Songs: ["Ne xt"] }],
  ["a backslash", "\\o", { Songs: ["\\o/ Backslash"] }],
  ["a percent sign", "100%", { Songs: ["100% Pure"] }],
  ["double quotes", '"quoted"', { Songs: ['"Quoted" Song'] }],
  ["an apostrophe", "it's", { Songs: ["It's Fine"] }],
  ["an emoji", "🔥", { Songs: ["🔥 Fire"] }],
  ["a 2,000-character paste", kLongPaste, { Songs: [kLongTitle] }],
  ["a text no name begins with", "nexus", {}],
];

describe("Explore search", () => {
  it.each(kSearchCases)("%s", async (_, text, expected) => {
    await renderExplore();
    const lookups = watchLookups();
    paste(text);
    await lookups.settled();
    expect(lookups.count).toBe(3);
    // The answers' bodies are read and rendered after the responses arrive; on a busy machine
    // that can take longer than the settling pause.
    await vi.waitFor(() => expect(shownResults()).toEqual(expected), { timeout: 5000 });
  });

  it("looks up nothing for spaces only and shows neither results nor the front page", async () => {
    await renderExplore();
    await screen.findByRole("heading", { name: "Top Playlists" });
    paste("ne");
    await screen.findByRole("region", { name: "Songs" });
    const lookups = watchLookups();
    paste("   ");
    await lookups.settled();
    expect(lookups.count).toBe(0);
    expect(shownResults()).toEqual({});
    expect(screen.queryByRole("heading", { name: "Top Playlists" })).toBeNull();
    expect(screen.queryByRole("region", { name: "Artist of the Week" })).toBeNull();

    paste("");
    await screen.findByRole("heading", { name: "Top Playlists" });
  });

  it("drops the late answers of a text the user has already changed", async () => {
    await renderExplore();
    // The answers for "ne" are held back until the answers for "new" are shown.
    const original = globalThis.fetch;
    let release!: () => void;
    const gate = new Promise<void>((done) => (release = done));
    const held: Promise<unknown>[] = [];
    vi.spyOn(globalThis, "fetch").mockImplementation((input, init) => {
      const body = typeof init?.body === "string" ? init.body : "";
      if (!isPrefixLookup(init) || !body.includes('"value":"ne"')) return original(input, init);
      const answer = gate.then(() => original(input, init));
      held.push(answer);
      return answer;
    });
    paste("ne");
    paste("new");
    await vi.waitFor(() =>
      expect(shownResults()).toEqual({ Playlists: ["New Wave"], Songs: ["New Dawn"] }),
    );
    expect(held).toHaveLength(3);
    release();
    await Promise.allSettled(held);
    await act(() => new Promise((done) => setTimeout(done, 100)));
    expect(shownResults()).toEqual({ Playlists: ["New Wave"], Songs: ["New Dawn"] });
  });

  it("starts with the text of ?search= and searches at once", async () => {
    await renderExplore("/explore?search=Nov");
    expect(searchField().value).toBe("Nov");
    const row = (await screen.findByText("Nova")).closest("li") as HTMLElement;
    expect(within(row).getByText("Artist · Soul")).toBeTruthy();
  });

  it("types letter by letter, each change searching at once", async () => {
    await renderExplore();
    await userEvent.type(searchField(), "new d");
    await vi.waitFor(() => expect(shownResults()).toEqual({ Songs: ["New Dawn"] }));
  });
});

describe("Explore results open", () => {
  it.each([
    ["the own artist row the own profile", "nelly", "Nelly Me", "/profile playing:-"],
    ["another artist's row their page", "neon", "Neon Tide", "/user/a-neon playing:-"],
    ["a playlist row the playlist", "new w", "New Wave", "/playlist/p-wave playing:-"],
    ["a song row the song page without playing it", "new d", "New Dawn", "/song/s-dawn playing:-"],
  ])("%s", async (_, text, row, where) => {
    await signInWithEmailAndPassword(backend.auth, kEmail, kPassword);
    await renderExplore();
    paste(text);
    await userEvent.click(await screen.findByText(row));
    expect((await screen.findByRole("status", { name: "elsewhere" })).textContent).toBe(where);
  });
});

describe("Explore front page", () => {
  it("features the artist of the week and opens their page", async () => {
    await renderExplore();
    const card = await screen.findByRole("region", { name: "Artist of the Week" });
    expect(within(card).getByRole("heading", { name: "Nova" })).toBeTruthy();
    expect(within(card).getByText("Main Genre: Soul")).toBeTruthy();
    await userEvent.click(card);
    expect((await screen.findByRole("status", { name: "elsewhere" })).textContent).toBe(
      "/user/a-nova playing:-",
    );
  });

  it("offers every genre in the catalogue's order and opens the genre by its name", async () => {
    await renderExplore();
    const grid = await screen.findByRole("region", { name: "Genres" });
    const tiles = within(grid).getAllByRole("button");
    expect(tiles.map((tile) => tile.textContent)).toEqual([...kGenres]);
    await userEvent.click(within(grid).getByRole("button", { name: "R&B" }));
    expect((await screen.findByRole("status", { name: "elsewhere" })).textContent).toBe(
      "/genre/R&B playing:-",
    );
  });

  it("lists public playlists by score with their covers, leaving out those without one", async () => {
    await renderExplore();
    const section = await screen.findByRole("region", { name: "Top Playlists" });
    const cards = await within(section).findAllByRole("button");
    expect(cards.map((card) => card.textContent)).toEqual(["Top Two", "Top One"]);
    const collages = within(section).getAllByTestId("playlist-collage");
    expect(collages.map((collage) => collage.querySelectorAll("img").length)).toEqual([0, 3]);
    await userEvent.click(cards[1] as HTMLElement);
    expect((await screen.findByRole("status", { name: "elsewhere" })).textContent).toBe(
      "/playlist/p-one playing:-",
    );
  });
});
