import { doc, getDoc, signInWithEmailAndPassword } from "@lyravine/sdk";
import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ComponentType } from "react";
import { MemoryRouter, Route, Routes, useLocation, useParams } from "react-router-dom";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { recordCommits } from "../../../test/commits";
import { type Operator, SeededServer } from "../../../test/server";
import type * as Backend from "../../backend";
import type * as AuthContext from "../../context/AuthContext";
import type * as PlayerContext from "../../player/PlayerContext";

const kEmail = "notified@test.lyravine";
const kPassword = "notified-pass";
const kSongMissing = "Song konnte nicht gefunden werden.";

let server: SeededServer;
let me: string;
let Notifications: ComponentType;
let SingleNotifications: ComponentType;
let backend: typeof Backend;
let auth: typeof AuthContext;
let player: typeof PlayerContext;

/** Files notification `id` under `tag` for the signed-in user; `fields.tag` may differ. */
function notify(operator: Operator, tag: number, id: string, fields: Record<string, unknown>) {
  operator.setDoc(`users/${me}/notifications/${tag}`, {});
  operator.setDoc(`users/${me}/notifications/${tag}/${tag}/${id}`, {
    id,
    date: { $timestamp: 1765760000000000 },
    tag,
    songID: "",
    artistID: "",
    hasSeen: false,
    ...fields,
  });
}

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    me = operator.addUser(kEmail, kPassword);
    // Seen: two of kind 0, none of kind 1, five of kind 2 (some were deleted since).
    operator.setDoc(`users/${me}`, { uid: me, name: "Me", tag0: 2, tag2: 5 });
    operator.setDoc("users/ann", { uid: "ann", name: "Ann", profileImageURL: "https://p/ann.jpg" });
    operator.setDoc("users/bob", { uid: "bob", name: "Bob" });
    operator.setDoc("songs/s-live", {
      title: "Live Song",
      artistID: "ann",
      coverURL: "https://p/c.jpg",
    });
    notify(operator, 0, "n0-a", { senderUID: "ann", songID: "s-live", artistID: me });
    notify(operator, 0, "n0-b", { senderUID: "bob", songID: "s-gone", artistID: me });
    notify(operator, 1, "n1-a", { senderUID: "ann" });
    notify(operator, 1, "n1-b", { senderUID: "bob" });
    notify(operator, 1, "n1-c", { senderUID: "ghost" });
    // Filed under kind 1 but of kind 2: not one of the list's, nor counted as seen.
    notify(operator, 1, "n1-x", { senderUID: "ann", tag: 2 });
    notify(operator, 2, "n2-a", { senderUID: "ann", songID: "s-live", artistID: me });
    notify(operator, 3, "n3-a", { senderUID: "bob" });
    notify(operator, 4, "n4-a", { senderUID: "ann" });
    notify(operator, 5, "n5-a", { senderUID: "bob" });
    notify(operator, 6, "n6-a", { senderUID: "bob" });
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  backend = await import("../../backend");
  auth = await import("../../context/AuthContext");
  player = await import("../../player/PlayerContext");
  ({ default: Notifications } = await import("./Notifications"));
  ({ default: SingleNotifications } = await import("./SingleNotifications"));
  await signInWithEmailAndPassword(backend.auth, kEmail, kPassword);
});

afterAll(async () => {
  await server.stop();
});

afterEach(() => {
  vi.restoreAllMocks();
});

function UserPage() {
  return <p>Profile of {useParams().id}</p>;
}

/** What the player holds, so a test sees what a click started. */
function PlayerProbe() {
  const { currentSong, queue } = player.usePlayer();
  return <output aria-label="player">{`${currentSong?.title ?? ""}/${queue.length}`}</output>;
}

function LocationProbe() {
  return <output aria-label="location">{useLocation().pathname}</output>;
}

function renderAt(path: string) {
  render(
    <auth.AuthProvider>
      <player.PlayerProvider>
        <MemoryRouter initialEntries={[path]}>
          <Routes>
            <Route path="/notifications" element={<Notifications />} />
            <Route path="/notifications/:tag" element={<SingleNotifications />} />
            <Route path="/user/:id" element={<UserPage />} />
          </Routes>
          <LocationProbe />
          <PlayerProbe />
        </MemoryRouter>
      </player.PlayerProvider>
    </auth.AuthProvider>,
  );
}

async function myRecord() {
  return (await getDoc(doc(backend.db, "users", me))).data() ?? {};
}

function probe(name: string): string {
  return screen.getByRole("status", { name }).textContent ?? "";
}

describe("Notifications", () => {
  it("counts each kind and shows how many are new, never a negative number", async () => {
    renderAt("/notifications");
    expect(await screen.findByText("Loading...")).toBeTruthy();
    await screen.findByText("Liked your Song.");
    const rows = screen.getAllByRole("button").map((row) => ({
      label: row.querySelector(".notifications-label")?.textContent,
      fresh: row.querySelector(".notifications-new")?.textContent ?? null,
      total: row.querySelector(".notifications-total")?.textContent,
    }));
    expect(rows).toEqual([
      { label: "Liked your Song.", fresh: null, total: "2" },
      { label: "Follows you.", fresh: "+4", total: "4" },
      { label: "Added Song to Playlist.", fresh: null, total: "1" },
      { label: "Is now a Fan.", fresh: "+1", total: "1" },
      { label: "Will attend your Concert.", fresh: "+1", total: "1" },
      { label: "Bought a Ticket.", fresh: "+1", total: "1" },
      { label: "Sent you a Booking Request.", fresh: "+1", total: "1" },
    ]);
    await userEvent.click(screen.getByRole("button", { name: /Follows you\./ }));
    expect(probe("location")).toBe("/notifications/1");
  });
});

describe("SingleNotifications", () => {
  it("lists its kind in id order with each sender, and marks as seen the number kept", async () => {
    renderAt("/notifications/1");
    await screen.findByText("Unknown User");
    const rows = screen.getAllByRole("listitem");
    expect(rows.map((row) => within(row).getByRole("strong").textContent)).toEqual([
      "Ann",
      "Bob",
      "Unknown User",
    ]);
    const pictures = rows.map((row) => new URL(row.querySelector("img")?.src ?? ""));
    expect(pictures[0]?.href).toBe("https://p/ann.jpg");
    expect(pictures[1]?.pathname).toBe("/avatar/");
    expect(Object.fromEntries(pictures[1]?.searchParams ?? [])).toEqual({
      name: "Bob",
      background: "111111",
      color: "fff",
      rounded: "true",
      size: "128",
    });
    expect(pictures[2]?.searchParams.get("name")).toBe("Unknown User");
    await vi.waitFor(async () => expect((await myRecord())["tag1"]).toBe(3));
  });

  it("shows a song's cover, or the default one when the song is gone", async () => {
    renderAt("/notifications/0");
    await screen.findByText("Bob");
    const covers = [...document.querySelectorAll(".notification-cover")];
    expect(covers.map((cover) => cover.getAttribute("src"))).toEqual([
      "https://p/c.jpg",
      "/default-cover.jpg",
    ]);
  });

  it.each(["7", "-1", "1.0", "x"])(
    "shows nothing for the tag %s and writes no counter",
    async (tag) => {
      const commits = recordCommits();
      renderAt(`/notifications/${tag}`);
      await vi.waitFor(() => expect(screen.queryByText("Loading...")).toBeNull());
      expect(screen.queryAllByRole("listitem")).toEqual([]);
      expect(commits).toEqual([]);
    },
  );

  it.each([
    { tag: "0", sender: "Ann", player: "Live Song/1", location: "/notifications/0", alert: null },
    { tag: "0", sender: "Bob", player: "/0", location: "/notifications/0", alert: kSongMissing },
    { tag: "1", sender: "Bob", player: "/0", location: "/user/bob", alert: null },
    { tag: "2", sender: "Ann", player: "/0", location: "/notifications/2", alert: null },
    { tag: "3", sender: "Bob", player: "/0", location: "/notifications/3", alert: null },
    { tag: "4", sender: "Ann", player: "/0", location: "/user/ann", alert: null },
    { tag: "5", sender: "Bob", player: "/0", location: "/notifications/5", alert: null },
    { tag: "6", sender: "Bob", player: "/0", location: "/user/bob", alert: null },
  ])("a click on $sender's row of kind $tag", async ({ tag, sender, ...expected }) => {
    const alerts = vi.spyOn(window, "alert").mockImplementation(() => undefined);
    renderAt(`/notifications/${tag}`);
    await userEvent.click(await screen.findByText(sender));
    await vi.waitFor(() => expect(probe("player")).toBe(expected.player));
    // A missing song is told after its read; give it the time a found one takes to play.
    await vi.waitFor(() =>
      expect(alerts.mock.calls).toEqual(expected.alert ? [[expected.alert]] : []),
    );
    expect(probe("location")).toBe(expected.location);
  });
});
