import {
  collection,
  doc,
  getDoc,
  getDocs,
  signInWithEmailAndPassword,
  signOut,
} from "@lyravine/sdk";
import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ComponentType } from "react";
import { MemoryRouter, Route, Routes, useLocation } from "react-router-dom";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { WebSocket } from "ws";

import { SeededServer } from "../../../test/server";
import type * as Backend from "../../backend";
import type * as AuthContext from "../../context/AuthContext";
import type * as PlayerContext from "../../player/PlayerContext";
import type * as Notifications from "../../services/notifications";

const kPassword = "profile-pass";
const kViewerEmail = "profile-viewer@test.lyravine";
const kOwnerEmail = "profile-owner@test.lyravine";
const kFanEmail = "profile-fan@test.lyravine";
const kPremiumEmail = "profile-premium@test.lyravine";
const kHourMs = 3_600_000;

/** Typed JSON of a stored timestamp. */
function stamp(millis: number): object {
  return { $timestamp: millis * 1000 };
}

/** Links a donation test seeds, each on an owner of its own, with what opens for it. */
const kDonations: [string, string | null][] = [
  ["paypal.me/nova", "https://paypal.me/nova"],
  ["  https://www.paypal.com/donate?id=7  ", "https://www.paypal.com/donate?id=7"],
  ["http://paypal.me/nova", null],
  ["javascript:alert(1)", null],
  ["JavaScript:alert(1)", null],
  ["data:text/html,<b>hi</b>", null],
  ["mailto:nova@example.com", null],
  ["", null],
];

let server: SeededServer;
let ArtistProfile: ComponentType;
let backend: typeof Backend;
let auth: typeof AuthContext;
let player: typeof PlayerContext;
let notifications: typeof Notifications;
let owner: string;
let viewer: string;
let premiumViewer: string;

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    owner = operator.addUser(kOwnerEmail, kPassword);
    viewer = operator.addUser(kViewerEmail, kPassword);
    const fan = operator.addUser(kFanEmail, kPassword);
    premiumViewer = operator.addUser(kPremiumEmail, kPassword);
    operator.setDoc(`users/${owner}`, {
      uid: owner,
      name: "Nova",
      genre: "Pop",
      isArtist: true,
      allowsBookingRequests: true,
      payPalLink: "paypal.me/nova",
      pinnedSongs: ["s-old"],
      instagramName: "https://instagram.com/nova",
      website: "javascript:alert(1)",
    });
    operator.setDoc(`users/${viewer}`, { uid: viewer, name: "Vic", libraryID: "lib-vic" });
    operator.setDoc("libraries/lib-vic", { songs: ["kept"] });
    operator.setDoc(`users/${fan}`, { uid: fan, name: "Fay" });
    operator.setDoc(`users/${premiumViewer}`, { uid: premiumViewer, name: "Pia" });

    const song = (id: string, title: string, fields: object) => {
      const record = { songID: id, title, artist: "Nova", artistID: owner, album: "Days" };
      operator.setDoc(`users/${owner}/songs/${id}`, { ...record, ...fields });
      operator.setDoc(`songs/${id}`, { ...record, ...fields });
    };
    song("s-new", "Newest", { date_added: stamp(3000) });
    song("s-mid", "Middle", { date_added: stamp(2000) });
    song("s-old", "Oldest", { date_added: stamp(1000) });
    song("s-undated", "Undated", {});
    song("s-locked", "Soon", {
      date_added: stamp(4000),
      preRelease: true,
      finaleReleaseDate: stamp(Date.now() + 30 * kHourMs),
    });
    operator.setDoc(`users/${owner}/albums/al-1`, { albumName: "First", date_created: stamp(1) });
    operator.setDoc(`users/${owner}/albums/al-2`, { albumName: "Second", date_created: stamp(2) });

    // Three supporters, two of them premium; a fan record without a tier is a fan.
    operator.setDoc(`users/${owner}/fans/${premiumViewer}`, { tier: "premium" });
    operator.setDoc(`users/${premiumViewer}/fan_of/${owner}`, { tier: "premium" });
    operator.setDoc(`users/${owner}/fans/other-premium`, { tier: "premium" });
    operator.setDoc(`users/${owner}/fans/${fan}`, {});
    operator.setDoc(`users/${fan}/fan_of/${owner}`, {});
    // The artist's own support record is no support of someone else.
    operator.setDoc(`users/${owner}/fan_of/${owner}`, { artistID: owner });
    operator.setDoc(`users/${owner}/fan_of/idol`, { tier: "fan" });
    operator.setDoc(`users/${owner}/following/idol`, { uid: "idol" });

    // A listener who supports two artists and takes no bookings.
    operator.setDoc("users/lena", { uid: "lena", name: "Lena", genre: "Jazz" });
    operator.setDoc("users/lena/fan_of/a1", { tier: "fan" });
    operator.setDoc("users/lena/fan_of/a2", { tier: "premium" });

    kDonations.forEach(([payPalLink], index) => {
      operator.setDoc(`users/donor-${index}`, { uid: `donor-${index}`, name: "D", payPalLink });
    });
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  // jsdom's WebSocket cannot fire its events in this runtime; the page's connection takes Node's.
  vi.stubGlobal("WebSocket", WebSocket);
  backend = await import("../../backend");
  auth = await import("../../context/AuthContext");
  player = await import("../../player/PlayerContext");
  notifications = await import("../../services/notifications");
  ({ default: ArtistProfile } = await import("./ArtistProfile"));
});

afterAll(async () => {
  await server.stop();
});

beforeEach(() => {
  // jsdom cannot play audio; the player only needs its element to answer.
  vi.spyOn(HTMLMediaElement.prototype, "play").mockResolvedValue(undefined);
  vi.spyOn(HTMLMediaElement.prototype, "pause").mockReturnValue(undefined);
  vi.spyOn(console, "log").mockImplementation(() => undefined);
});

afterEach(async () => {
  await signOut(backend.auth);
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

async function signInAs(email: string): Promise<void> {
  await signInWithEmailAndPassword(backend.auth, email, kPassword);
}

/** Shows where the page navigated to. */
function Where() {
  const { pathname, search } = useLocation();
  return <p>{`At ${pathname}${search}`}</p>;
}

/** What the player holds: the current song, whether it plays, and the queue. */
function PlayerProbe() {
  const { currentSong, isPlaying, queue } = player.usePlayer();
  const titles = queue.map((song) => song.title).join(",");
  return (
    <output aria-label="player">
      {`${currentSong?.title ?? "-"} ${isPlaying ? "playing" : "idle"} [${titles}]`}
    </output>
  );
}

function renderProfile(ownerId: string) {
  render(
    <auth.AuthProvider>
      <player.PlayerProvider>
        <MemoryRouter initialEntries={[`/user/${ownerId}`]}>
          <Routes>
            <Route path="/user/:id" element={<ArtistProfile />} />
            <Route path="*" element={<Where />} />
          </Routes>
          <PlayerProbe />
        </MemoryRouter>
      </player.PlayerProvider>
    </auth.AuthProvider>,
  );
}

async function opened(ownerId: string, name = "Nova"): Promise<void> {
  renderProfile(ownerId);
  await screen.findByRole("heading", { name });
}

const playerText = () => screen.getByRole("status", { name: "player" }).textContent;

function trackRows(): HTMLElement[] {
  const list = screen.getByRole("heading", { name: "Top Tracks" }).nextElementSibling;
  return within(list as HTMLElement).getAllByRole("listitem");
}

function rowOf(title: string): HTMLElement {
  const row = trackRows().find((item) => item.textContent?.includes(title));
  if (!row) throw new Error(`no row ${title}`);
  return row;
}

async function openArtistMenu(user: ReturnType<typeof userEvent.setup>) {
  await user.click(screen.getByRole("button", { name: "Artist menu" }));
  return screen.getByRole("menu", { name: "Artist menu" });
}

describe("ArtistProfile", () => {
  it("says so when the owner has no record", async () => {
    renderProfile("nobody");
    await screen.findByText("User not found.");
  });

  it("shows the counts: linked in the wide layout, as tiles in the narrow one", async () => {
    await opened(owner);
    expect(screen.getByText(/^Pop • /).textContent).toBe("Pop • 0 Followers • 3 Fans");
    const links = ["0 Followers", "3 Fans", "1 Following", "1 Fan Of"].map((name) =>
      screen.getByRole("link", { name }).getAttribute("href"),
    );
    expect(links).toEqual(
      ["followers", "fans", "following", "fan_of"].map((type) => `/connections/${owner}/${type}`),
    );
    expect(screen.queryByRole("navigation", { name: "Connections" })).toBeNull();
    expect(screen.getByText("2 members already inside")).toBeTruthy();

    vi.stubGlobal("innerWidth", 600);
    fireEvent(window, new Event("resize"));
    const tiles = within(await screen.findByRole("navigation", { name: "Connections" }));
    expect(tiles.getAllByRole("link").map((tile) => tile.textContent)).toEqual([
      "3Fans",
      "1Fan Of",
      "0Followers",
      "1Following",
    ]);
    expect(screen.getByText(/^Pop • /).textContent).toBe("Pop • 0 Followers • 3 Fans");
    expect(screen.queryByRole("link", { name: "3 Fans" })).toBeNull();
  });

  it("counts every artist a listener supports", async () => {
    await opened("lena", "Lena");
    expect(screen.getByRole("link", { name: "2 Fan Of" })).toBeTruthy();
  });

  it("lists pinned songs first, marks the pre-release, and plays rows without reaching it", async () => {
    const user = userEvent.setup();
    await opened(owner);
    expect(trackRows().map((row) => row.querySelector("strong")?.textContent)).toEqual([
      "OldestPINNED",
      "SoonPre-Release",
      "Newest",
      "Middle",
      "Undated",
    ]);
    expect(rowOf("Soon").textContent).toContain("🔒");
    expect(rowOf("Soon").textContent).toContain("Days • Available in 2 days");

    await user.click(rowOf("Soon"));
    expect(playerText()).toBe("- idle []");

    await user.click(rowOf("Middle"));
    await waitFor(() => expect(playerText()).toBe("Middle playing [Newest,Middle,Oldest,Undated]"));
    expect(screen.getAllByRole("heading", { level: 2 }).map((h) => h.textContent)).toContain(
      "Albums",
    );
    expect(
      within(screen.getByRole("heading", { name: "Albums" }).parentElement as HTMLElement)
        .getAllByRole("link")
        .map((tile) => [tile.textContent, tile.getAttribute("href")]),
    ).toEqual([
      ["Second", `/album/al-2?uid=${owner}`],
      ["First", `/album/al-1?uid=${owner}`],
    ]);
  });

  it("plays the newest playable song from the header, pauses, and starts anew", async () => {
    const user = userEvent.setup();
    await opened(owner);
    await user.click(rowOf("Middle"));
    await waitFor(() => expect(playerText()).toContain("Middle playing"));

    await user.click(screen.getByRole("button", { name: "❚❚ Pause" }));
    await waitFor(() => expect(playerText()).toContain("Middle idle"));
    await user.click(screen.getByRole("button", { name: "▶ Play" }));
    await waitFor(() => expect(playerText()).toBe("Newest playing [Newest,Middle,Oldest,Undated]"));
  });

  it("does nothing on Play for an owner without songs", async () => {
    const user = userEvent.setup();
    await opened("lena", "Lena");
    await user.click(screen.getByRole("button", { name: "▶ Play" }));
    expect(playerText()).toBe("- idle []");
  });

  it("asks a visitor to sign in before following", async () => {
    const alert = vi.spyOn(window, "alert").mockImplementation(() => undefined);
    await opened(owner);
    await userEvent.setup().click(screen.getByRole("button", { name: "Follow" }));
    expect(alert).toHaveBeenCalledWith("Bitte logge dich ein.");
  });

  it("follows once however often it is clicked, tells the owner, and unfollows", async () => {
    await signInAs(kViewerEmail);
    await opened(owner);
    const button = screen.getByRole("button", { name: "Follow" });
    fireEvent.click(button);
    fireEvent.click(button);
    await screen.findByRole("link", { name: "1 Followers" });
    expect(screen.getByRole("button", { name: "Following" })).toBeTruthy();
    expect((await getDoc(doc(backend.db, "users", viewer, "following", owner))).exists()).toBe(
      true,
    );

    await userEvent.setup().click(screen.getByRole("button", { name: "Following" }));
    await screen.findByRole("link", { name: "0 Followers" });
    expect(screen.getByRole("button", { name: "Follow" })).toBeTruthy();

    await signInAs(kOwnerEmail);
    const sent = await notifications.readNotifications(owner, 1);
    expect(
      sent.map(({ senderUID, artistID, songID }) => ({ senderUID, artistID, songID })),
    ).toEqual([{ senderUID: viewer, artistID: owner, songID: "" }]);
  });

  it("offers the artist's entries, and only the general ones for a listener", async () => {
    const user = userEvent.setup();
    await opened(owner);
    const entries = async () =>
      within(await openArtistMenu(user))
        .getAllByRole("menuitem")
        .map((entry) => entry.textContent);
    expect(await entries()).toEqual([
      "Book",
      "Tour Dates",
      "Broadcast",
      "Merch",
      "Donate",
      "Report",
    ]);
    await user.click(screen.getByRole("menuitem", { name: "Broadcast" }));
    await screen.findByText("At /broadcasts");
  });

  it.each([
    ["Tour Dates", (id: string) => `At /user/${id}/tourdates`],
    ["Merch", (id: string) => `At /user/${id}/merch`],
  ])("opens %s of the owner", async (entry, where) => {
    const user = userEvent.setup();
    await opened(owner);
    await openArtistMenu(user);
    await user.click(screen.getByRole("menuitem", { name: entry }));
    await screen.findByText(where(owner));
  });

  it("has no booking, broadcast or merch entries for a listener", async () => {
    const user = userEvent.setup();
    await opened("lena", "Lena");
    const menu = await openArtistMenu(user);
    expect(
      within(menu)
        .getAllByRole("menuitem")
        .map((entry) => entry.textContent),
    ).toEqual(["Tour Dates", "Donate", "Report"]);
  });

  it.each(kDonations.map(([link, url], index) => [index, link, url] as const))(
    "donation %i: %j opens %s",
    async (index, _, url) => {
      const user = userEvent.setup();
      const open = vi.spyOn(window, "open").mockReturnValue(null);
      const alert = vi.spyOn(window, "alert").mockImplementation(() => undefined);
      await opened(`donor-${index}`, "D");
      await openArtistMenu(user);
      await user.click(screen.getByRole("menuitem", { name: "Donate" }));
      if (url === null) {
        expect(open).not.toHaveBeenCalled();
        expect(alert).toHaveBeenCalledWith("No PayPal Link available.");
        expect(screen.getByRole("menu", { name: "Artist menu" })).toBeTruthy();
      } else {
        expect(open).toHaveBeenCalledExactlyOnceWith(url, "_blank", "noopener,noreferrer");
        expect(alert).not.toHaveBeenCalled();
        expect(screen.queryByRole("menu", { name: "Artist menu" })).toBeNull();
      }
    },
  );

  it("opens web social links only", async () => {
    const user = userEvent.setup();
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    const alert = vi.spyOn(window, "alert").mockImplementation(() => undefined);
    await opened(owner);
    expect(screen.queryByRole("button", { name: "TikTok" })).toBeNull();
    await user.click(screen.getByRole("button", { name: "Instagram" }));
    expect(open).toHaveBeenCalledExactlyOnceWith(
      "https://instagram.com/nova",
      "_blank",
      "noopener,noreferrer",
    );
    await user.click(screen.getByRole("button", { name: "Website" }));
    expect(open).toHaveBeenCalledOnce();
    expect(alert).toHaveBeenCalledOnce();
  });

  it("sends a booking through the dialog and keeps the typed values for the visit", async () => {
    const user = userEvent.setup();
    const alert = vi.spyOn(window, "alert").mockImplementation(() => undefined);
    await signInAs(kViewerEmail);
    await opened(owner);
    await openArtistMenu(user);
    await user.click(screen.getByRole("menuitem", { name: "Book" }));
    const typed = { Location: "Berlin", Date: "next Friday", Type: "Club", Phone: "0301" };
    for (const [field, value] of Object.entries(typed)) {
      await user.type(screen.getByPlaceholderText(field), value);
    }
    await user.click(screen.getByRole("button", { name: "Send Request" }));
    expect(alert).toHaveBeenLastCalledWith("Please fill in all required fields.");
    await user.type(screen.getByPlaceholderText("Email"), "vic@example.com");
    await user.click(screen.getByRole("button", { name: "Send Request" }));
    await waitFor(() => expect(alert).toHaveBeenLastCalledWith("Booking request sent!"));
    expect(screen.queryByRole("dialog")).toBeNull();

    const sent = await getDocs(collection(backend.db, "users", viewer, "sent_booking_requests"));
    expect(sent.docs.map((request) => request.data()?.["location"])).toEqual(["Berlin"]);

    await openArtistMenu(user);
    await user.click(screen.getByRole("menuitem", { name: "Book" }));
    expect(screen.getByPlaceholderText("Location")).toHaveProperty("value", "Berlin");
    expect(screen.getByPlaceholderText("Email")).toHaveProperty("value", "vic@example.com");
  });

  it("adds a song to the library with its saver record, and does nothing signed out", async () => {
    const user = userEvent.setup();
    const alert = vi.spyOn(window, "alert").mockImplementation(() => undefined);
    await opened(owner);
    await user.click(within(rowOf("Newest")).getByRole("button", { name: "Options for Newest" }));
    await user.click(screen.getByRole("menuitem", { name: "Add to Library" }));
    await user.click(within(rowOf("Newest")).getByRole("button", { name: "Options for Newest" }));
    await user.click(screen.getByRole("menuitem", { name: "Add to Playlist" }));
    expect(alert).not.toHaveBeenCalled();
    expect(screen.queryByRole("dialog")).toBeNull();
    // The menu starts nothing.
    expect(playerText()).toBe("- idle []");

    cleanup();
    await signInAs(kViewerEmail);
    await opened(owner);
    await user.click(within(rowOf("Newest")).getByRole("button", { name: "Options for Newest" }));
    await user.click(screen.getByRole("menuitem", { name: "Add to Library" }));
    await waitFor(() => expect(alert).toHaveBeenCalledWith("✅ Song added to Library"));
    const library = await getDoc(doc(backend.db, "libraries", "lib-vic"));
    expect(library.data()?.["songs"]).toEqual(["kept", "s-new"]);
    const saver = await getDoc(
      doc(backend.db, "users", owner, "songs", "s-new", "saved_by", viewer),
    );
    expect(saver.data()?.["uid"]).toBe(viewer);
  });

  it("opens a song's details", async () => {
    const user = userEvent.setup();
    await opened(owner);
    await user.click(within(rowOf("Oldest")).getByRole("button", { name: "Options for Oldest" }));
    await user.click(screen.getByRole("menuitem", { name: "Song Details" }));
    await screen.findByText("At /song/s-old");
    expect(playerText()).toBe("- idle []");
  });

  it("stores a signed-in viewer's report", async () => {
    const user = userEvent.setup();
    const alert = vi.spyOn(window, "alert").mockImplementation(() => undefined);
    await signInAs(kViewerEmail);
    await opened(owner);
    await openArtistMenu(user);
    await user.click(screen.getByRole("menuitem", { name: "Report" }));
    const dialog = within(screen.getByRole("dialog", { name: "Report" }));
    await user.click(dialog.getByRole("button", { name: "Send Report" }));
    expect(alert).toHaveBeenLastCalledWith("Please describe the problem.");
    await user.type(dialog.getByRole("textbox"), "  Impersonates me  ");
    await user.click(dialog.getByRole("button", { name: "Send Report" }));
    await waitFor(() => expect(alert).toHaveBeenLastCalledWith("Report sent. Thank you."));
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});

describe("the Inner Circle card and the support buttons", () => {
  it("offers the fan tier to a viewer without support; only the button runs on its own", async () => {
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(false);
    await signInAs(kViewerEmail);
    await opened(owner);
    expect(screen.getByRole("button", { name: "Become a Fan for 1€" })).toBeTruthy();
    const card = screen.getByRole("button", { name: "Inner Circle Access" });
    expect(
      within(card)
        .getAllByRole("listitem")
        .map((line) => line.textContent),
    ).toEqual(["🔒 Early Releases", "🔒 Premium Drops", "🔒 Studio Diaries", "🔒 Exclusive Songs"]);
    const premiumQuestion = "Do you want to become a Premium Fan of Nova? It costs 3.49€/month.";

    await userEvent
      .setup()
      .click(within(card).getByRole("button", { name: "Unlock Full Access →" }));
    expect(confirm).toHaveBeenCalledExactlyOnceWith(premiumQuestion);

    fireEvent.keyDown(within(card).getByRole("button", { name: "Unlock Full Access →" }), {
      key: "Enter",
    });
    expect(confirm).toHaveBeenCalledOnce();
    fireEvent.keyDown(card, { key: "Enter" });
    fireEvent.keyDown(card, { key: " " });
    fireEvent.keyDown(card, { key: "a" });
    expect(confirm).toHaveBeenCalledTimes(3);
  });

  it("shows a fan without a tier the upgrade and the cancel", async () => {
    await signInAs(kFanEmail);
    await opened(owner);
    expect(screen.getByRole("button", { name: "Upgrade to Premium" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "Cancel Membership" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "You're Close." })).toBeTruthy();
  });

  it("lets a premium viewer manage the membership and enter the hub", async () => {
    await signInAs(kPremiumEmail);
    await opened(owner);
    expect(screen.getByRole("button", { name: "Manage Membership" })).toBeTruthy();
    const card = screen.getByRole("button", { name: "You're Inside the Inner Circle." });
    expect(card.textContent).toContain("2 members already inside • Tap to enter");
    expect(card.textContent).toContain("Enter Private Hub →");
    await userEvent.setup().click(card);
    await screen.findByText(`At /inner-circle/${owner}`);
  });
});
