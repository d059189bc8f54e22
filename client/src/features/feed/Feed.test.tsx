import { doc, getDoc, signInWithEmailAndPassword } from "@lyravine/sdk";
import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ComponentType } from "react";
import { MemoryRouter } from "react-router-dom";
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";

import { SeededServer } from "../../../test/server";
import type * as Backend from "../../backend";
import type * as AuthContext from "../../context/AuthContext";
import type * as PlayerContext from "../../player/PlayerContext";

const kEmail = "feed-artist@test.lyravine";
const kPassword = "feed-pass";
const kFollowed = 3;

let server: SeededServer;
let uid: string;
let Feed: ComponentType;
let backend: typeof Backend;
let auth: typeof AuthContext;
let player: typeof PlayerContext;

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    uid = operator.addUser(kEmail, kPassword);
    operator.setDoc(`users/${uid}`, { uid, name: "Me Myself", libraryID: "lib-feed" });
    operator.setDoc("libraries/lib-feed", { songs: ["s2", "deleted", "s1"] });
    operator.setDoc("songs/s1", { title: "First", artist: "Ann", album: "One", artistID: "a" });
    operator.setDoc("songs/s2", { title: "Second", artist: "Ben", album: "Two", artistID: "b" });
    for (let i = 10; i < 10 + kFollowed; i++) {
      operator.setDoc(`users/f${i}`, { uid: `f${i}`, name: `Followed ${i}` });
      operator.setDoc(`users/${uid}/following/f${i}`, { uid: `f${i}` });
    }
    operator.setDoc("users/star", { uid: "star", name: "Supported Star" });
    operator.setDoc(`users/${uid}/fan_of/star`, { artistID: "star" });
    operator.setDoc(`users/${uid}/fan_of/${uid}`, { artistID: uid });
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  backend = await import("../../backend");
  auth = await import("../../context/AuthContext");
  player = await import("../../player/PlayerContext");
  ({ default: Feed } = await import("./Feed"));
  await signInWithEmailAndPassword(backend.auth, kEmail, kPassword);
});

afterAll(async () => {
  await server.stop();
});

function renderFeed() {
  render(
    <auth.AuthProvider>
      <player.PlayerProvider>
        <MemoryRouter>
          <Feed />
        </MemoryRouter>
      </player.PlayerProvider>
    </auth.AuthProvider>,
  );
}

/**
 * Holds back the service's answers to requests whose address or body mentions `word`, as a slow
 * network would; `release` lets them through and waits until their answers arrived.
 */
function holdRequests(word: string) {
  const original = globalThis.fetch;
  let open!: () => void;
  const gate = new Promise<void>((done) => (open = done));
  const answers: Promise<unknown>[] = [];
  const spy = vi.spyOn(globalThis, "fetch").mockImplementation((input, init) => {
    const mentioned = `${String(input)} ${typeof init?.body === "string" ? init.body : ""}`;
    if (!mentioned.includes(word)) return original(input, init);
    const answer = gate.then(() => original(input, init));
    answers.push(answer);
    return answer;
  });
  return {
    async release() {
      open();
      await Promise.allSettled(answers);
      // The held load goes on to read the users it found; let it finish.
      await new Promise((done) => setTimeout(done, 300));
      spy.mockRestore();
    },
  };
}

function rowTexts(): string[] {
  return screen.queryAllByRole("listitem").map((row) => row.textContent ?? "");
}

describe("Feed", () => {
  it("lists the library in saving order and leaves out songs that no longer exist", async () => {
    renderFeed();
    expect(await screen.findByText("Loading...")).toBeTruthy();
    await screen.findByText("Second");
    expect(rowTexts()).toEqual(["SecondBen – Two+", "FirstAnn – One+"]);
  });

  it("never shows the followed users under Fan of, nor the user's own entry", async () => {
    renderFeed();
    await screen.findByText("Second");
    const user = userEvent.setup();
    // The read of the followed users is held back until the user has moved on to "Fan of".
    const held = holdRequests("following");
    await user.click(screen.getByRole("button", { name: "Following" }));
    await user.click(screen.getByRole("button", { name: "Fan of" }));
    await screen.findByText("Supported Star");
    await held.release();
    expect(rowTexts()).toEqual(["Supported Star"]);

    await user.click(screen.getByRole("button", { name: "Following" }));
    await screen.findByText("Followed 10");
    expect(rowTexts()).toHaveLength(kFollowed);
  });

  it("removes a song from the library at once and keeps the others", async () => {
    renderFeed();
    const row = (await screen.findByText("First")).closest("li") as HTMLElement;
    await userEvent.click(within(row).getByRole("button", { name: "Remove from Library" }));
    await vi.waitFor(() => expect(screen.queryByText("First")).toBeNull());
    expect(rowTexts()).toEqual(["SecondBen – Two+"]);
    const library = await getDoc(doc(backend.db, "libraries", "lib-feed"));
    expect(library.data()?.["songs"]).toEqual(["s2", "deleted"]);
  });

  it("opens the playlist selector for a song's plus and comes back unchanged", async () => {
    renderFeed();
    const row = (await screen.findByText("Second")).closest("li") as HTMLElement;
    await userEvent.click(within(row).getByRole("button", { name: "Add to Playlist" }));
    const dialog = await screen.findByRole("dialog", { name: "Select Playlist" });
    await userEvent.click(within(dialog).getByRole("button", { name: "Close" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(rowTexts()).toEqual(["SecondBen – Two+"]);
  });
});
