import {
  arrayUnion,
  createApp,
  doc,
  type Documents,
  getAuth,
  getDoc,
  getDocuments,
  increment,
  signInWithEmailAndPassword,
  signOut,
  updateDoc,
} from "@lyravine/sdk";
import { fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ComponentType } from "react";
import { MemoryRouter, Route, Routes } from "react-router-dom";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { SeededServer } from "../../../test/server";
import type * as Backend from "../../backend";
import type * as AuthContext from "../../context/AuthContext";
import type * as PlayerContext from "../../player/PlayerContext";

import type * as Selector from "./PlaylistSelectorModal";

const kPassword = "single-pass";
const kOwner = "owner@single.test";
const kMember = "member@single.test";
const kListener = "listener@single.test";
const kSongs = {
  a: ["Alpha", "Ann"],
  b: ["Beta", "Bob"],
  c: ["Gamma", "Ann"],
  d: ["Delta", "Bob"],
};

interface ReorderCase {
  search: string;
  dragged: string;
  target: string;
  expected: string[];
}

const kReorderCases: [string, ReorderCase][] = [
  [
    "without a search",
    { search: "", dragged: "Alpha", target: "Gamma", expected: ["b", "c", "a", "d"] },
  ],
  [
    "under a search",
    { search: "bob", dragged: "Delta", target: "Beta", expected: ["a", "d", "b", "c"] },
  ],
  [
    "under a search hiding the songs between",
    { search: "ann", dragged: "Alpha", target: "Gamma", expected: ["b", "c", "a", "d"] },
  ],
  ["onto itself", { search: "", dragged: "Beta", target: "Beta", expected: ["a", "b", "c", "d"] }],
];

let server: SeededServer;
let owner = "";
let member = "";
let listener = "";
let SinglePlaylist: ComponentType;
let selector: typeof Selector;
let backend: typeof Backend;
let auth: typeof AuthContext;
let player: typeof PlayerContext;

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    owner = operator.addUser(kOwner, kPassword);
    member = operator.addUser(kMember, kPassword);
    listener = operator.addUser(kListener, kPassword);
    operator.setDoc(`users/${owner}`, { uid: owner, name: "Olga", artistName: "DJ Olga" });
    operator.setDoc(`users/${member}`, { uid: member, name: "Max" });
    operator.setDoc(`users/${listener}`, { uid: listener, name: "Lou" });
    for (const [id, [title, artist]] of Object.entries(kSongs)) {
      operator.setDoc(`songs/${id}`, { title, artist, artistID: owner, coverURL: `${id}.jpg` });
      operator.setDoc(`users/${owner}/songs/${id}`, { title, artist, artistID: owner });
    }
    operator.setDoc("songs/x", { title: "Extra", artist: "Xena", artistID: owner });
    const playlist = (id: string, fields: object = {}) => {
      const songs = ["a", "b", "c", "d"];
      operator.setDoc(`users/${owner}/playlists/${id}`, { id, owner, name: id, songs });
      const top = { id, ownerUID: owner, members: [owner, member], name: id, songs };
      operator.setDoc(`playlists/${id}`, { ...top, ...fields });
    };
    kReorderCases.forEach((_, at) => playlist(`reorder-${at}`));
    playlist("racing");
    playlist("trimmed");
    playlist("liked");
    playlist("lone", { members: [] });
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  backend = await import("../../backend");
  auth = await import("../../context/AuthContext");
  player = await import("../../player/PlayerContext");
  selector = await import("./PlaylistSelectorModal");
  ({ default: SinglePlaylist } = await import("./SinglePlaylist"));
});

afterAll(async () => {
  await server.stop();
});

afterEach(() => {
  vi.restoreAllMocks();
});

async function signInAs(email: string) {
  await signInWithEmailAndPassword(backend.auth, email, kPassword);
}

/** Another session, as a second window or another member's device. */
async function otherSession(email: string): Promise<Documents> {
  const app = createApp({ serviceUrl: server.url });
  await signInWithEmailAndPassword(getAuth(app), email, kPassword);
  return getDocuments(app);
}

async function renderPlaylist(id: string) {
  render(
    <auth.AuthProvider>
      <player.PlayerProvider>
        <MemoryRouter initialEntries={[`/playlist/${id}`]}>
          <Routes>
            <Route path="/playlist/:playlistId" element={<SinglePlaylist />} />
          </Routes>
        </MemoryRouter>
      </player.PlayerProvider>
    </auth.AuthProvider>,
  );
  await screen.findByRole("heading", { name: id });
}

function rowOf(title: string): HTMLElement {
  return screen.getByText(title).closest("li") as HTMLElement;
}

function shownTitles(): string[] {
  return screen
    .getAllByRole("listitem")
    .map((row) => within(row).getByRole("strong").textContent ?? "");
}

function dragOnto(dragged: string, target: string) {
  fireEvent.dragStart(rowOf(dragged));
  fireEvent.dragOver(rowOf(target));
  fireEvent.drop(rowOf(target));
}

/** Both copies' song lists, as the owner reads them. */
async function storedSongs(id: string) {
  const top = await getDoc(doc(backend.db, "playlists", id));
  const own = await getDoc(doc(backend.db, "users", owner, "playlists", id));
  return { top: top.data()?.["songs"], own: own.data()?.["songs"] };
}

describe("SinglePlaylist", () => {
  it("shows the header and, signed out, no editing controls and a heart that does nothing", async () => {
    await signOut(backend.auth);
    await renderPlaylist("lone");
    expect(screen.getByText("4 Songs • 0 Likes • 1 Members")).toBeTruthy();
    expect(screen.getByRole("button", { name: "DJ Olga" })).toBeTruthy();
    expect(screen.getByText(/Last Edited: —/)).toBeTruthy();
    const confirm = vi.spyOn(window, "confirm");
    await userEvent.click(screen.getByRole("button", { name: "Like" }));
    expect(confirm).not.toHaveBeenCalled();
    for (const name of [
      "Remove from Playlist",
      "Copy Playlist ID",
      "Leave Playlist",
      "Delete Playlist",
    ]) {
      expect(screen.queryAllByRole("button", { name })).toEqual([]);
    }
    expect(rowOf("Alpha").getAttribute("draggable")).toBe("false");
  });

  it.each(kReorderCases)("reorders by the full order %s", async (_, reorder) => {
    const id = `reorder-${kReorderCases.findIndex(([, entry]) => entry === reorder)}`;
    await signInAs(kMember);
    await renderPlaylist(id);
    if (reorder.search) {
      await userEvent.type(screen.getByPlaceholderText("Search songs..."), reorder.search);
    }
    dragOnto(reorder.dragged, reorder.target);
    await userEvent.clear(screen.getByPlaceholderText("Search songs..."));
    const titles = reorder.expected.map((song) => kSongs[song as keyof typeof kSongs][0]);
    expect(shownTitles()).toEqual(titles);
    await signInAs(kOwner);
    await vi.waitFor(async () =>
      expect(await storedSongs(id)).toEqual({ top: reorder.expected, own: reorder.expected }),
    );
  });

  it("keeps a song another member added while the view was open", async () => {
    await signInAs(kMember);
    await renderPlaylist("racing");
    const ownersDevice = await otherSession(kOwner);
    for (const path of ["playlists/racing", `users/${owner}/playlists/racing`]) {
      await updateDoc(doc(ownersDevice, path), { songs: arrayUnion("x") });
    }
    dragOnto("Alpha", "Gamma");
    await screen.findByText("Extra");
    expect(shownTitles()).toEqual(["Beta", "Gamma", "Alpha", "Delta", "Extra"]);
    await signInAs(kOwner);
    const expected = ["b", "c", "a", "d", "x"];
    expect(await storedSongs("racing")).toEqual({ top: expected, own: expected });
  });

  it("removes a song from both copies, and the selector offers it again", async () => {
    await signInAs(kMember);
    await renderPlaylist("trimmed");
    await userEvent.click(
      within(rowOf("Beta")).getByRole("button", { name: "Remove from Playlist" }),
    );
    await vi.waitFor(() => expect(screen.queryByText("Beta")).toBeNull());
    await signInAs(kOwner);
    await vi.waitFor(async () =>
      expect(await storedSongs("trimmed")).toEqual({ top: ["a", "c", "d"], own: ["a", "c", "d"] }),
    );
    render(
      <auth.AuthProvider>
        <selector.PlaylistSelectorModal
          song={{ id: "b", artistID: owner }}
          onClose={() => undefined}
        />
      </auth.AuthProvider>,
    );
    const choice = await screen.findByRole("button", { name: "trimmed" });
    expect(choice.hasAttribute("disabled")).toBe(false);
    expect(screen.getByRole("button", { name: "racing ✅" }).hasAttribute("disabled")).toBe(true);
  });

  it("counts a like from a stale view once, and unliking restores the count", async () => {
    await signInAs(kListener);
    await renderPlaylist("liked");
    const secondWindow = await otherSession(kListener);
    await updateDoc(doc(secondWindow, "playlists", "liked"), {
      likedBy: arrayUnion(listener),
      likeCount: increment(1),
    });
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(true);
    await userEvent.click(screen.getByRole("button", { name: "Like" }));
    expect(confirm).toHaveBeenCalledWith("Like this playlist?");
    await screen.findByText("4 Songs • 1 Likes • 2 Members");
    const stored = async () => (await getDoc(doc(backend.db, "playlists", "liked"))).data();
    expect(await stored()).toMatchObject({ likedBy: [listener], likeCount: 1 });
    const likedPlaylists = async () =>
      (await getDoc(doc(backend.db, "users", listener))).data()?.["likedPlaylists"];
    await vi.waitFor(async () => expect(await likedPlaylists()).toEqual(["liked"]));
    await userEvent.click(screen.getByRole("button", { name: "Unlike" }));
    expect(confirm).toHaveBeenLastCalledWith("Unlike this playlist?");
    await screen.findByText("4 Songs • 0 Likes • 2 Members");
    await vi.waitFor(async () => expect(await likedPlaylists()).toEqual([]));
    expect(await stored()).toMatchObject({ likedBy: [], likeCount: 0 });
  });
});
