import { render, screen } from "@testing-library/react";
import type { ComponentType } from "react";
import { MemoryRouter, Route, Routes } from "react-router-dom";
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";

import { SeededServer } from "../../../test/server";
import type * as PlayerContext from "../../player/PlayerContext";

let server: SeededServer;
let SingleAlbum: ComponentType;
let player: typeof PlayerContext;

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    operator.setDoc("users/owner/albums/al1", {
      albumID: "al1",
      albumName: "Seasons",
      owner: "owner",
      songs: ["s2", "deleted", "s1"],
    });
    // The top-level copy differs: the page reads the owner's.
    operator.setDoc("albums/al1", { albumID: "al1", albumName: "Elsewhere", songs: [] });
    operator.setDoc("songs/s1", { title: "Spring", artist: "Ann", album: "Seasons" });
    operator.setDoc("songs/s2", { title: "Winter", artist: "Ann", album: "Seasons" });
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  player = await import("../../player/PlayerContext");
  ({ default: SingleAlbum } = await import("./SingleAlbum"));
});

afterAll(async () => {
  await server.stop();
});

function renderAt(path: string) {
  render(
    <player.PlayerProvider>
      <MemoryRouter initialEntries={[path]}>
        <Routes>
          <Route path="/album/:albumId" element={<SingleAlbum />} />
        </Routes>
      </MemoryRouter>
    </player.PlayerProvider>,
  );
}

describe("SingleAlbum", () => {
  it("lists the owner's album in its order and leaves out deleted songs", async () => {
    renderAt("/album/al1?uid=owner");
    await screen.findByRole("heading", { name: "Seasons" });
    const rows = screen.getAllByRole("listitem").map((row) => row.textContent);
    expect(rows).toEqual(["WinterAnn – Seasons", "SpringAnn – Seasons"]);
  });

  it.each([
    ["without an owner", "/album/al1"],
    ["for an album that does not exist", "/album/none?uid=owner"],
  ])("shows only its heading and no songs %s", async (_, path) => {
    renderAt(path);
    await screen.findByText("No Songs.");
    expect(screen.getByRole("heading").textContent).toBe("Album");
    expect(screen.queryAllByRole("listitem")).toEqual([]);
  });
});
