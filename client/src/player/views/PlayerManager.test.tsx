import { createUserWithEmailAndPassword, signOut } from "@lyravine/sdk";
import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter } from "react-router-dom";
import { beforeAll, describe, expect, it, vi } from "vitest";

import { auth } from "../../backend";
import { AuthProvider } from "../../context/AuthContext";
import { PlayerProvider, usePlayerActions } from "../PlayerContext";
import type { PlayerItem } from "../types";

import { PlayerManager } from "./PlayerManager";

const kSong: PlayerItem = {
  id: "chooser-song",
  title: "Chosen",
  artist: "Ann",
  artistID: "ann",
  songURL: "",
  previewURL: "",
  coverURL: "",
};

function Starter() {
  const { playSong } = usePlayerActions();
  return (
    <button type="button" onClick={() => playSong(kSong)}>
      Start
    </button>
  );
}

function renderPlayer() {
  render(
    <AuthProvider>
      <PlayerProvider>
        <MemoryRouter>
          <Starter />
          <PlayerManager />
        </MemoryRouter>
      </PlayerProvider>
    </AuthProvider>,
  );
}

async function chooseAddToPlaylist() {
  // jsdom plays no audio; the player only logs that.
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  await userEvent.click(await screen.findByRole("button", { name: "Start" }));
  const bar = await screen.findByTestId("bottom-player");
  await userEvent.click(within(bar).getByRole("button", { name: "Options" }));
  await userEvent.click(screen.getByRole("menuitem", { name: "Add to Playlist" }));
}

beforeAll(async () => {
  // jsdom has no media queries; the desktop window is never narrow.
  vi.stubGlobal("matchMedia", () => ({
    matches: false,
    addEventListener: () => undefined,
    removeEventListener: () => undefined,
  }));
  await createUserWithEmailAndPassword(auth, `chooser-${crypto.randomUUID()}@t.lv`, "chooser-pass");
});

describe("PlayerManager", () => {
  it("opens the playlist chooser for the current song from the options, and closes it", async () => {
    renderPlayer();
    await chooseAddToPlaylist();
    const dialog = await screen.findByRole("dialog", { name: "Select Playlist" });
    await userEvent.click(within(dialog).getByRole("button", { name: "Close" }));
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("opens nothing for a signed-out listener", async () => {
    await signOut(auth);
    renderPlayer();
    await chooseAddToPlaylist();
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(screen.queryByRole("menu")).toBeNull();
  });
});
