import { doc, getDoc, signInWithEmailAndPassword, signOut } from "@lyravine/sdk";
import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ComponentType } from "react";
import { MemoryRouter } from "react-router-dom";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { SeededServer } from "../../../test/server";
import type * as Backend from "../../backend";
import type * as AuthContext from "../../context/AuthContext";
import type * as PlayerContext from "../../player/PlayerContext";

const kEmail = "fan@favourites.test";
const kPassword = "favourites-pass";

let server: SeededServer;
let me = "";
let FavoriteSongs: ComponentType;
let backend: typeof Backend;
let auth: typeof AuthContext;
let player: typeof PlayerContext;

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    me = operator.addUser(kEmail, kPassword);
    operator.setDoc(`users/${me}`, { uid: me, name: "Fan", libraryID: "lib-fan" });
    operator.setDoc("libraries/lib-fan", { songs: ["f2", "f1"] });
    operator.setDoc("songs/f1", { title: "One", artist: "Ann", album: "A", artistID: "ann" });
    operator.setDoc("songs/f2", { title: "Two", artist: "Bob", album: "B", artistID: "bob" });
    operator.setDoc("users/bob/songs/f2", { title: "Two", artistID: "bob" });
    operator.setDoc(`users/bob/songs/f2/saved_by/${me}`, { uid: me });
    for (const id of ["f2", "gone", "f1"]) operator.setDoc(`users/${me}/favorite_songs/${id}`, {});
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  backend = await import("../../backend");
  auth = await import("../../context/AuthContext");
  player = await import("../../player/PlayerContext");
  ({ default: FavoriteSongs } = await import("./FavoriteSongs"));
});

afterAll(async () => {
  await server.stop();
});

afterEach(() => {
  vi.restoreAllMocks();
});

function renderFavourites() {
  render(
    <auth.AuthProvider>
      <player.PlayerProvider>
        <MemoryRouter>
          <FavoriteSongs />
        </MemoryRouter>
      </player.PlayerProvider>
    </auth.AuthProvider>,
  );
}

describe("FavoriteSongs", () => {
  it("signed out, keeps loading and reads nothing", async () => {
    await signOut(backend.auth);
    const requests = vi.spyOn(globalThis, "fetch");
    renderFavourites();
    expect(await screen.findByText("Lade Favoriten...")).toBeTruthy();
    expect(requests).not.toHaveBeenCalled();
  });

  it("lists favourites in mark order, and removing one keeps it in the library", async () => {
    await signInWithEmailAndPassword(backend.auth, kEmail, kPassword);
    renderFavourites();
    await screen.findByText("Two");
    const rows = () => screen.getAllByRole("listitem").map((row) => row.textContent);
    expect(rows()).toEqual(["OneAnn – A", "TwoBob – B"]);
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(true);
    const two = screen.getByText("Two").closest("li") as HTMLElement;
    await userEvent.click(within(two).getByRole("button", { name: "Remove from Favorites" }));
    await vi.waitFor(() => expect(rows()).toEqual(["OneAnn – A"]));
    expect(confirm).toHaveBeenCalledWith("Do you want to remove this song from favorites?");
    const stored = async (path: string) => (await getDoc(doc(backend.db, path))).data();
    expect(await stored(`users/${me}/favorite_songs/f2`)).toBeUndefined();
    expect(await stored(`users/bob/songs/f2/saved_by/${me}`)).toBeUndefined();
    expect(await stored("libraries/lib-fan")).toEqual({ songs: ["f2", "f1"] });
  });
});
