import { signInWithEmailAndPassword, signOut } from "@lyravine/sdk";
import { render, screen } from "@testing-library/react";
import type { ComponentType } from "react";
import { MemoryRouter, Route, Routes } from "react-router-dom";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { SeededServer } from "../../../test/server";
import type * as Backend from "../../backend";
import type * as AuthContext from "../../context/AuthContext";

const kFanEmail = "song-fan@test.lyravine";
const kOtherFanEmail = "other-fan@test.lyravine";
const kPassword = "song-pass";
const kNote = "20 seconds preview. Become a fan to listen to the full song.";

let server: SeededServer;
let Song: ComponentType;
let backend: typeof Backend;
let auth: typeof AuthContext;

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    const fan = operator.addUser(kFanEmail, kPassword);
    operator.setDoc(`users/${fan}/fan_of/artist-a`, { artistID: "artist-a" });
    const other = operator.addUser(kOtherFanEmail, kPassword);
    operator.setDoc(`users/${other}/fan_of/artist-b`, { artistID: "artist-b" });
    operator.setDoc("songs/s1", {
      title: "Morning",
      artist: "Ann",
      artistID: "artist-a",
      album: "Days",
      songURL: "http://127.0.0.1:9/full.m4a",
      previewURL: "http://127.0.0.1:9/preview.wav",
    });
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  backend = await import("../../backend");
  auth = await import("../../context/AuthContext");
  ({ default: Song } = await import("./Song"));
});

afterAll(async () => {
  await server.stop();
});

afterEach(async () => {
  await signOut(backend.auth);
  vi.restoreAllMocks();
});

function renderSong(songId: string) {
  render(
    <auth.AuthProvider>
      <MemoryRouter initialEntries={[`/song/${songId}`]}>
        <Routes>
          <Route path="/song/:songId" element={<Song />} />
        </Routes>
      </MemoryRouter>
    </auth.AuthProvider>,
  );
}

describe("Song", () => {
  // Only a supporter gets the full recording: the service refuses it to anyone else.
  it.each([
    ["a signed-out visitor", null, true, "0:00 / 0:20", "http://127.0.0.1:9/preview.wav"],
    [
      "a fan of another artist",
      kOtherFanEmail,
      true,
      "0:00 / 0:20",
      "http://127.0.0.1:9/preview.wav",
    ],
    ["a fan of the artist", kFanEmail, false, "0:00 / 0:00", "http://127.0.0.1:9/full.m4a"],
  ])("gives %s the preview note %s, the time %s and %s", async (_, email, noted, time, src) => {
    if (email) await signInWithEmailAndPassword(backend.auth, email, kPassword);
    renderSong("s1");
    await screen.findByRole("heading", { name: "Morning" });
    expect(screen.queryByText(kNote) !== null).toBe(noted);
    expect(screen.getByText(time)).toBeTruthy();
    expect(document.querySelector("audio")?.getAttribute("src")).toBe(src);
  });

  it("stays on its loading text for a song that does not exist", async () => {
    const log = vi.spyOn(console, "log").mockImplementation(() => undefined);
    renderSong("missing");
    await vi.waitFor(() => expect(log).toHaveBeenCalledWith("❌ Song nicht gefunden."));
    expect(screen.getByText("Loading Song...")).toBeTruthy();
  });
});
