import {
  createApp,
  deleteDoc,
  doc,
  getAuth,
  getDoc,
  getDocuments,
  signInWithEmailAndPassword,
} from "@lyravine/sdk";
import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ComponentType } from "react";
import { MemoryRouter, Route, Routes, useLocation } from "react-router-dom";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { recordCommits } from "../../../test/commits";
import { SeededServer } from "../../../test/server";
import type * as Backend from "../../backend";
import type * as AuthContext from "../../context/AuthContext";

const kPassword = "broadcast-pass";
const kFan = "fan@broadcasts.lyravine";
const kLoner = "loner@broadcasts.lyravine";
const kNobody = "nobody@broadcasts.lyravine";
const kArtist = "artist@broadcasts.lyravine";

let server: SeededServer;
let fan: string;
let artist: string;
let FanOfBroadcasts: ComponentType;
let backend: typeof Backend;
let auth: typeof AuthContext;

function stamp(seconds: number) {
  return { $timestamp: seconds * 1_000_000 };
}

function broadcast(id: string, text: string, fields: Record<string, unknown> = {}) {
  return {
    broadcastID: id,
    broadcastText: text,
    uid: artist,
    flames: [],
    hearts: [],
    thumbs: [],
    party: [],
    ...fields,
  };
}

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    fan = operator.addUser(kFan, kPassword);
    artist = operator.addUser(kArtist, kPassword);
    const loner = operator.addUser(kLoner, kPassword);
    operator.addUser(kNobody, kPassword);
    operator.setDoc(`users/${fan}`, { uid: fan, name: "Fay" });
    operator.setDoc(`users/${loner}`, { uid: loner, name: "Lone" });
    operator.setDoc(`users/${artist}`, {
      uid: artist,
      name: "Ada",
      profileImageURL: "https://p/ada.jpg",
    });
    // The fan supports Ada, a quiet artist and someone without a record, and holds a self
    // support record.
    for (const supported of [artist, "quiet", "gone", fan]) {
      operator.setDoc(`users/${fan}/fan_of/${supported}`, { tier: "fan" });
    }
    operator.setDoc("users/quiet", { uid: "quiet", name: "Quiet" });
    operator.setDoc("users/gone/broadcasts/g1", { broadcastID: "g1", broadcastText: "ghost" });
    operator.setDoc(`users/${artist}/fans/${fan}`, { tier: "fan" });
    operator.setDoc(`users/${artist}/fans/other`, { tier: "premium" });
    for (const song of ["s1", "s2", "s3"]) operator.setDoc(`users/${artist}/songs/${song}`, {});
    operator.setDoc(
      `users/${artist}/broadcasts/b-old`,
      broadcast("b-old", "Old news", { date_added: stamp(1000) }),
    );
    operator.setDoc(
      `users/${artist}/broadcasts/b-new`,
      broadcast("b-new", "New\nsong", { date_added: stamp(2000), flames: ["other"] }),
    );
    operator.setDoc(`users/${artist}/broadcasts/b-undated`, broadcast("b-undated", "Undated"));
    operator.setDoc(
      `users/${artist}/broadcasts/b-race`,
      broadcast("b-race", "Race", { date_added: stamp(500) }),
    );
    operator.setDoc(
      `users/${artist}/broadcasts/b-doomed`,
      broadcast("b-doomed", "Doomed", { date_added: stamp(400) }),
    );
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  backend = await import("../../backend");
  auth = await import("../../context/AuthContext");
  ({ default: FanOfBroadcasts } = await import("./FanOfBroadcasts"));
});

afterAll(async () => {
  await server.stop();
});

afterEach(() => {
  vi.restoreAllMocks();
});

function LocationProbe() {
  return <output aria-label="location">{useLocation().pathname}</output>;
}

async function renderAs(email: string) {
  await signInWithEmailAndPassword(backend.auth, email, kPassword);
  render(
    <auth.AuthProvider>
      <MemoryRouter initialEntries={["/broadcasts"]}>
        <Routes>
          <Route path="/broadcasts" element={<FanOfBroadcasts />} />
        </Routes>
        <LocationProbe />
      </MemoryRouter>
    </auth.AuthProvider>,
  );
  await screen.findByRole("heading", { name: "Fan Broadcasts" });
}

function cardOf(name: string): HTMLElement {
  return screen.getByText(name).closest(".broadcast-card") as HTMLElement;
}

/** Each shown broadcast's text and its reaction buttons, the viewer's own marked with "*". */
function shownBroadcasts(card: HTMLElement): string[] {
  return [...card.querySelectorAll(".broadcast")].map((entry) => {
    const text = entry.querySelector(".broadcast-text")?.textContent ?? "";
    const reactions = within(entry as HTMLElement)
      .getAllByRole("button", { pressed: undefined })
      .filter((button) => button.classList.contains("broadcast-reaction"))
      .map(
        (button) =>
          `${button.textContent}${button.getAttribute("aria-pressed") === "true" ? "*" : ""}`,
      );
    return `${text} | ${reactions.join(" ")}`;
  });
}

async function storedReactions(id: string) {
  const data = (await getDoc(doc(backend.db, "users", artist, "broadcasts", id))).data() ?? {};
  return {
    flames: data["flames"],
    hearts: data["hearts"],
    thumbs: data["thumbs"],
    party: data["party"],
  };
}

/**
 * Holds back the commits the page sends until `release`, as a slow network would, then lets
 * them through one at a time in the order they were sent; reads still pass.
 */
function holdCommits() {
  const original = globalThis.fetch;
  let open!: () => void;
  let queue = new Promise<void>((done) => (open = done));
  vi.spyOn(globalThis, "fetch").mockImplementation((input, init) => {
    if (!String(input).endsWith("/v1/commit")) return original(input, init);
    const answer = queue.then(() => original(input, init));
    queue = answer.then(
      () => undefined,
      () => undefined,
    );
    return answer;
  });
  return { release: open };
}

async function expand(name: string): Promise<HTMLElement> {
  await userEvent.click(await screen.findByText(name));
  const card = cardOf(name);
  await vi.waitFor(() => expect(card.querySelector(".broadcast")).not.toBeNull());
  return card;
}

describe("FanOfBroadcasts", () => {
  it("shows the viewer first, then supported people who broadcast, with their counts", async () => {
    await renderAs(kFan);
    await screen.findByText("Ada");
    const cards = [...document.querySelectorAll(".broadcast-card-head")].map(
      (head) => head.textContent,
    );
    expect(cards).toEqual([
      "Fay0 Songs · 0 Fans+ Add Broadcast",
      "Ada3 Songs · 2 FansView Profile",
    ]);
    const pictures = [...document.querySelectorAll(".broadcast-card-picture")];
    expect(pictures.map((picture) => picture.getAttribute("src"))).toEqual([
      "/default-profile.png",
      "https://p/ada.jpg",
    ]);
    await userEvent.click(screen.getByRole("button", { name: "View Profile" }));
    expect(screen.getByRole("status", { name: "location" }).textContent).toBe(`/user/${artist}`);
  });

  it.each([
    ["who supports nobody sees only their own card", kLoner, ["Lone"]],
    ["without a record sees nothing", kNobody, []],
  ])("a viewer %s", async (_, email, names) => {
    await renderAs(email);
    await vi.waitFor(() =>
      expect(document.querySelectorAll(".broadcast-card").length).toBe(names.length),
    );
    const shown = [...document.querySelectorAll(".broadcast-card-text strong")];
    expect(shown.map((name) => name.textContent)).toEqual(names);
  });

  it("expands one card at a time, newest first, with the counts of each reaction", async () => {
    await renderAs(kFan);
    const ada = await expand("Ada");
    expect(shownBroadcasts(ada)).toEqual([
      "New\nsong | 🔥 1 ❤️ 0 👍 0 🎉 0",
      "Old news | 🔥 0 ❤️ 0 👍 0 🎉 0",
      "Race | 🔥 0 ❤️ 0 👍 0 🎉 0",
      "Doomed | 🔥 0 ❤️ 0 👍 0 🎉 0",
      "Undated | 🔥 0 ❤️ 0 👍 0 🎉 0",
    ]);
    expect(within(ada).queryByRole("button", { name: "Delete Broadcast" })).toBeNull();
    await userEvent.click(screen.getByText("Fay"));
    await vi.waitFor(() => expect(ada.querySelector(".broadcast-list")).toBeNull());
  });

  it("moves a reaction in one update and takes it back on a second press", async () => {
    await renderAs(kFan);
    const ada = await expand("Ada");
    const old = () => screen.getByText("Old news").closest(".broadcast") as HTMLElement;
    await userEvent.click(within(old()).getByRole("button", { name: "🔥 0" }));
    await within(old()).findByRole("button", { name: "🔥 1", pressed: true });

    const commits = recordCommits();
    await userEvent.click(within(old()).getByRole("button", { name: "❤️ 0" }));
    await within(old()).findByRole("button", { name: "❤️ 1", pressed: true });
    expect(commits).toEqual([`update users/${artist}/broadcasts/b-old`]);
    expect(await storedReactions("b-old")).toEqual({
      flames: [],
      hearts: [fan],
      thumbs: [],
      party: [],
    });

    await userEvent.click(within(old()).getByRole("button", { name: "❤️ 1" }));
    await within(old()).findByRole("button", { name: "❤️ 0", pressed: false });
    expect(await storedReactions("b-old")).toEqual({
      flames: [],
      hearts: [],
      thumbs: [],
      party: [],
    });
    expect(ada.querySelector(".broadcast-list")).not.toBeNull();
  });

  it("lets a second click wait for the first, so the viewer never holds two reactions", async () => {
    await renderAs(kFan);
    await expand("Ada");
    const race = () => screen.getByText("Race").closest(".broadcast") as HTMLElement;
    const held = holdCommits();
    await userEvent.click(within(race()).getByRole("button", { name: "🔥 0" }));
    await userEvent.click(within(race()).getByRole("button", { name: "👍 0" }));
    held.release();
    await within(race()).findByRole("button", { name: "👍 1", pressed: true });
    expect(within(race()).getByRole("button", { name: "🔥 0" })).toBeTruthy();
    expect(await storedReactions("b-race")).toEqual({
      flames: [],
      hearts: [],
      thumbs: [fan],
      party: [],
    });
  });

  it("reads again after a reaction the service refused, and stays expanded", async () => {
    await renderAs(kFan);
    const ada = await expand("Ada");
    const authorApp = createApp({ serviceUrl: server.url });
    await signInWithEmailAndPassword(getAuth(authorApp), kArtist, kPassword);
    await deleteDoc(doc(getDocuments(authorApp), "users", artist, "broadcasts", "b-doomed"));
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const doomed = screen.getByText("Doomed").closest(".broadcast") as HTMLElement;
    await userEvent.click(within(doomed).getByRole("button", { name: "🎉 0" }));
    await vi.waitFor(() => expect(screen.queryByText("Doomed")).toBeNull());
    expect(within(ada).getByText("Old news")).toBeTruthy();
  });

  it("posts a broadcast as typed, never a blank one, and its author deletes it", async () => {
    await renderAs(kFan);
    const user = userEvent.setup();
    await user.click(await screen.findByRole("button", { name: "+ Add Broadcast" }));
    const dialog = screen.getByRole("dialog", { name: "New Broadcast" });
    const text = within(dialog).getByPlaceholderText("What's on your mind?");
    await user.type(text, "  {Enter} ");
    const commits = recordCommits();
    await user.click(within(dialog).getByRole("button", { name: "Send" }));
    expect(commits).toEqual([]);
    expect(screen.getByRole("dialog")).toBeTruthy();

    await user.clear(text);
    await user.type(text, "  Hello{Enter}world ");
    await user.click(within(dialog).getByRole("button", { name: "Cancel" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    await user.click(screen.getByRole("button", { name: "+ Add Broadcast" }));
    const kept = screen.getByPlaceholderText<HTMLTextAreaElement>("What's on your mind?");
    expect(kept.value).toBe("  Hello\nworld ");
    await user.click(screen.getByRole("button", { name: "Send" }));
    await vi.waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(commits).toHaveLength(1);
    const id = commits[0]?.split("/").pop() ?? "";
    const stored = (await getDoc(doc(backend.db, "users", fan, "broadcasts", id))).data();
    expect(stored).toMatchObject({
      broadcastID: id,
      broadcastText: "  Hello\nworld ",
      uid: fan,
      flames: [],
      hearts: [],
      thumbs: [],
      party: [],
    });

    const own = await expand("Fay");
    expect(shownBroadcasts(own)).toEqual(["  Hello\nworld  | 🔥 0 ❤️ 0 👍 0 🎉 0"]);
    await user.click(within(own).getByRole("button", { name: "Delete Broadcast" }));
    await vi.waitFor(() => expect(own.querySelector(".broadcast")).toBeNull());
    expect((await getDoc(doc(backend.db, "users", fan, "broadcasts", id))).exists()).toBe(false);
  });
});
