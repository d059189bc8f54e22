import { signInWithEmailAndPassword, signOut } from "@lyravine/sdk";
import { fireEvent, render, screen } from "@testing-library/react";
import type { ComponentType } from "react";
import { MemoryRouter, Route, Routes } from "react-router-dom";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { WebSocket } from "ws";

import { SeededServer } from "../../../test/server";
import type * as Backend from "../../backend";
import type * as AuthContext from "../../context/AuthContext";
import type * as PlayerContext from "../../player/PlayerContext";
import { mediumDate } from "../theme/formats";

const kPassword = "hub-page-pass";
const kPeople = ["artist", "premium"] as const;
type Person = (typeof kPeople)[number];
const kHour = 3_600_000;
const kBecameAt = Date.UTC(2026, 2, 14, 12);
const kSlowServer = { timeout: 15000, interval: 100 };

let server: SeededServer;
let backend: typeof Backend;
let auth: typeof AuthContext;
let player: typeof PlayerContext;
let InnerCirclePage: ComponentType;
const uids = {} as Record<Person, string>;

const emailOf = (person: Person) => `hub-${person}@test.lyravine`;
const stamp = (millis: number) => ({ $timestamp: millis * 1000 });

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    for (const person of kPeople) uids[person] = operator.addUser(emailOf(person), kPassword);
    const artist = uids.artist;
    operator.setDoc(`users/${artist}`, { uid: artist, name: "Nova", isArtist: true });
    operator.setDoc(`users/${artist}/fans/${uids.premium}`, {
      tier: "premium",
      became_at: stamp(kBecameAt),
    });
    operator.setDoc("songs/early", {
      songID: "early",
      title: "Night Drive",
      artistID: artist,
      isEarlyAccess: true,
      earlyAccessDate: stamp(Date.now() - kHour),
      finalReleaseDate: stamp(Date.now() + 48 * kHour),
    });
    operator.setDoc(`users/${artist}/premiumSongs/x1`, { title: "Vault Track", artistID: artist });
    operator.setDoc(`users/${artist}/premiumDrops/d1`, {
      id: "d1",
      title: "Tour Poster",
      imageURLs: [],
      price: 25,
      date: stamp(Date.now()),
      isActive: true,
      ownerUID: artist,
    });
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  vi.stubGlobal("WebSocket", WebSocket);
  backend = await import("../../backend");
  auth = await import("../../context/AuthContext");
  player = await import("../../player/PlayerContext");
  ({ default: InnerCirclePage } = await import("./InnerCirclePage"));
});

afterEach(async () => {
  vi.restoreAllMocks();
  await signOut(backend.auth);
});

afterAll(async () => {
  await server.stop();
});

async function openHubAs(person: Person) {
  vi.spyOn(console, "log").mockImplementation(() => undefined);
  await signInWithEmailAndPassword(backend.auth, emailOf(person), kPassword);
  render(
    <auth.AuthProvider>
      <player.PlayerProvider>
        <MemoryRouter initialEntries={[`/inner-circle/${uids.artist}`]}>
          <Routes>
            <Route path="/inner-circle/:artistId" element={<InnerCirclePage />} />
          </Routes>
          <PlayerShown />
        </MemoryRouter>
      </player.PlayerProvider>
    </auth.AuthProvider>,
  );
  await screen.findByText("1 already inside", {}, kSlowServer);
}

/** What the player holds: the song, whether it is exclusive, and the queue's length. */
function PlayerShown() {
  const { currentSong, queue } = player.usePlayer();
  const shown =
    currentSong && `${currentSong.title} ${String(currentSong.isExclusive)} ${queue.length}`;
  return <p data-testid="player">{shown}</p>;
}

function headerCard(): HTMLElement {
  return screen.getByTestId("hub-header");
}

describe("InnerCirclePage", () => {
  it("shows a premium fan the hub, and the header turns over to the membership", async () => {
    await openHubAs("premium");
    expect(await screen.findByText("Night Drive", {}, kSlowServer)).toBeTruthy();
    expect(screen.getByRole("button", { name: "LISTEN FIRST" })).toBeTruthy();
    expect(await screen.findByText("Tour Poster", {}, kSlowServer)).toBeTruthy();
    expect(screen.getByText("€25")).toBeTruthy();
    expect(await screen.findByText("Vault Track", {}, kSlowServer)).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Customize" })).toBeNull();

    const since = `Member since ${mediumDate(new Date(kBecameAt))}`;
    expect(await screen.findByText(since, {}, kSlowServer)).toBeTruthy();
    expect(screen.getByText("You belong to Nova’s Inner Circle")).toBeTruthy();
    fireEvent.click(headerCard());
    expect(headerCard().className).toContain("ic-flipped");
    fireEvent.click(headerCard());
    expect(headerCard().className).not.toContain("ic-flipped");
  });

  it("hands the player an exclusive song marked as such, with the exclusive list as its queue", async () => {
    await openHubAs("premium");
    // jsdom plays no audio; the player logs that.
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    fireEvent.click(await screen.findByRole("button", { name: "Vault Track" }, kSlowServer));
    expect(screen.getByTestId("player").textContent).toBe("Vault Track true 1");
  });

  it("shows a hub without configuration in the default accent and theme", async () => {
    await openHubAs("artist");
    const customize = screen.getByRole("button", { name: "Customize" });
    expect(customize.style.color).toBe("rgb(212, 5, 55)");
    const page = document.querySelector<HTMLElement>(".ic-page");
    expect(page?.style.background).toContain("rgba(212, 5, 55, 0.22)");
  });

  it("keeps the owner's header still and shows a new accent through the live configuration", async () => {
    await openHubAs("artist");
    expect(screen.getByRole("button", { name: "Edit Background" })).toBeTruthy();
    fireEvent.click(headerCard());
    expect(headerCard().className).not.toContain("ic-flipped");

    const prompt = vi.spyOn(window, "prompt").mockImplementation(() => "#00FF00");
    fireEvent.click(screen.getByRole("button", { name: "Customize" }));
    expect(prompt).toHaveBeenCalledWith("Accent hex (e.g. #D40537):", "#D40537");
    await vi.waitFor(
      () =>
        expect(screen.getByRole("button", { name: "Customize" }).style.color).toBe(
          "rgb(0, 255, 0)",
        ),
      kSlowServer,
    );
  });
});
