import { signInWithEmailAndPassword, signOut } from "@lyravine/sdk";
import { cleanup, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ComponentType } from "react";
import { MemoryRouter, Route, Routes } from "react-router-dom";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { WebSocket } from "ws";

import { RouteShown } from "../../../test/RouteShown";
import { SeededServer } from "../../../test/server";
import type * as Backend from "../../backend";
import type * as AuthContext from "../../context/AuthContext";
import { kGenres } from "../../records/genres";

import { hoursFromNow, seedParty } from "./testing/partyFixtures";

const kArtist = { email: "overview-artist@test.lyravine", password: "artist-pass" };
const kGuest = { email: "overview-guest@test.lyravine", password: "guest-pass" };

let server: SeededServer;
let backend: typeof Backend;
let auth: typeof AuthContext;
let ListeningPartyOverview: ComponentType;
let guestUid = "";

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    const hostUid = operator.addUser(kArtist.email, kArtist.password);
    guestUid = operator.addUser(kGuest.email, kGuest.password);
    operator.setDoc(`users/${hostUid}`, { uid: hostUid, name: "Nova", isArtist: true });
    operator.setDoc(`users/${guestUid}`, { uid: guestUid, name: "Lee", isArtist: false });
    const party = (id: string, hours: number, fields: Record<string, unknown>) =>
      seedParty(operator, id, hostUid, { partyDate: hoursFromNow(hours), ...fields });
    party("live-old", -5, { status: "live", genre: "Pop", participantCount: 7 });
    party("live-new", -1, { status: "live", genre: "Jazz" });
    party("live-paid", -2, { status: "live", genre: "jazz", price: 5, freeForAll: false });
    party("up-soon", 1, { genre: "pop" });
    party("up-far", 72, { genre: "Rock" });
    party("up-paid", 10, { genre: "Soul", price: 5, freeForAll: false });
    party("gone-ended", -48, { status: "ended", genre: "Pop" });
    for (const id of ["up-soon", "gone-ended", "missing"]) {
      operator.setDoc(`users/${guestUid}/purchasedParties/${id}`, { partyId: id });
    }
    operator.setDoc(`users/${guestUid}/participatedInParties/live-old`, {
      joinedAt: hoursFromNow(-4),
    });
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  // jsdom's WebSocket cannot fire its events in this runtime; the page's connection takes Node's.
  vi.stubGlobal("WebSocket", WebSocket);
  backend = await import("../../backend");
  auth = await import("../../context/AuthContext");
  ListeningPartyOverview = (await import("./ListeningPartyOverview")).default;
});

afterAll(async () => {
  await server.stop();
});

afterEach(async () => {
  vi.restoreAllMocks();
  // Views close before the sign-out, so their listeners are not refused on the way out.
  cleanup();
  await signOut(backend.auth);
});

async function openAs(account: { email: string; password: string }) {
  await signInWithEmailAndPassword(backend.auth, account.email, account.password);
  render(
    <auth.AuthProvider>
      <MemoryRouter initialEntries={["/parties"]}>
        <Routes>
          <Route path="/parties" element={<ListeningPartyOverview />} />
          <Route path="*" element={<RouteShown />} />
        </Routes>
      </MemoryRouter>
    </auth.AuthProvider>,
  );
  await screen.findByRole("heading", { name: "Listening Parties" });
}

/** The titles of the cards shown, in order. */
function shownTitles(): string[] {
  return screen
    .queryAllByTestId("party-card")
    .map((card) => card.querySelector(".party-card-title")?.textContent ?? "");
}

function card(title: string): HTMLElement {
  const found = screen
    .queryAllByTestId("party-card")
    .find((entry) => entry.querySelector(".party-card-title")?.textContent === title);
  if (!found) throw new Error(`no card ${title}`);
  return found;
}

async function chooseTab(user: ReturnType<typeof userEvent.setup>, name: string) {
  await user.click(screen.getByRole("tab", { name }));
}

async function toggleGenre(user: ReturnType<typeof userEvent.setup>, name: string) {
  await user.click(
    within(screen.getByRole("group", { name: "Genres" })).getByRole("button", { name }),
  );
}

describe("ListeningPartyOverview", () => {
  it("opens on LIVE with the latest start first, and lists upcoming parties the same way", async () => {
    const user = userEvent.setup();
    await openAs(kGuest);
    expect(screen.queryByRole("button", { name: "+ Create Listening Party" })).toBeNull();
    expect(screen.getByRole("tab", { name: "LIVE" }).ariaSelected).toBe("true");
    await vi.waitFor(() => expect(shownTitles()).toEqual(["live-new", "live-paid", "live-old"]));
    const live = card("live-old");
    expect(within(live).getByText("LIVE")).toBeTruthy();
    expect(within(live).getByText("👥 7")).toBeTruthy();
    expect(within(live).getByText("Free")).toBeTruthy();
    expect(within(card("live-paid")).getByText("€5")).toBeTruthy();

    await chooseTab(user, "UPCOMING");
    expect(shownTitles()).toEqual(["up-far", "up-paid", "up-soon"]);
    const soon = card("up-soon");
    expect(within(soon).getByText("SCHEDULED")).toBeTruthy();
    expect(within(soon).getByText(/^LIVE IN 5\dm \d+s$/)).toBeTruthy();
    expect(within(card("up-far")).getByText(/^LIVE IN [23]d \d+h \d+m \d+s$/)).toBeTruthy();
  });

  it("filters by any number of genres, keeping the choice between LIVE and UPCOMING", async () => {
    const user = userEvent.setup();
    await openAs(kGuest);
    const chips = within(screen.getByRole("group", { name: "Genres" })).getAllByRole("button");
    expect(chips.map((chip) => chip.textContent)).toEqual([...kGenres]);
    await vi.waitFor(() => expect(shownTitles()).toHaveLength(3));

    await toggleGenre(user, "Jazz");
    expect(shownTitles()).toEqual(["live-new", "live-paid"]);
    await chooseTab(user, "UPCOMING");
    expect(shownTitles()).toEqual([]);
    await toggleGenre(user, "Pop");
    await toggleGenre(user, "Rock");
    expect(shownTitles()).toEqual(["up-far", "up-soon"]);
    await chooseTab(user, "LIVE");
    expect(shownTitles()).toEqual(["live-new", "live-paid", "live-old"]);
    await toggleGenre(user, "Jazz");
    expect(shownTitles()).toEqual(["live-old"]);

    await chooseTab(user, "TICKETS");
    expect(screen.queryByRole("group", { name: "Genres" })).toBeNull();
    await vi.waitFor(() => expect(shownTitles()).toEqual(["up-soon", "gone-ended", "live-old"]));
  });

  it("lists tickets and past parties upcoming first, read anew on every choice", async () => {
    const user = userEvent.setup();
    await openAs(kGuest);
    await chooseTab(user, "TICKETS");
    await vi.waitFor(() => expect(shownTitles()).toEqual(["up-soon", "gone-ended", "live-old"]));
    await chooseTab(user, "LIVE");

    await server.whileStopped((operator) =>
      operator.setDoc(`users/${guestUid}/purchasedParties/up-far`, { partyId: "up-far" }),
    );
    await chooseTab(user, "TICKETS");
    await vi.waitFor(() =>
      expect(shownTitles()).toEqual(["up-far", "up-soon", "gone-ended", "live-old"]),
    );
  });

  it("offers an artist the creation form", async () => {
    const user = userEvent.setup();
    await openAs(kArtist);
    await user.click(await screen.findByRole("button", { name: "+ Create Listening Party" }));
    expect(screen.getByTestId("route").textContent).toBe("/create-party");
  });

  it("opens the preview of a party that is not live", async () => {
    const user = userEvent.setup();
    await openAs(kGuest);
    await chooseTab(user, "UPCOMING");
    await user.click(await vi.waitFor(() => card("up-paid")));
    expect(screen.getByTestId("route").textContent).toBe("/party/up-paid");
  });

  it("joins a live party before entering it", async () => {
    const user = userEvent.setup();
    await openAs(kGuest);
    await vi.waitFor(() => expect(shownTitles()).toHaveLength(3));
    await user.click(card("live-new"));
    expect((await screen.findByTestId("route")).textContent).toBe("/party/live-new/live");
  });

  it("stays on the list when the service refuses to admit, and logs why", async () => {
    const user = userEvent.setup();
    const logged = vi.spyOn(console, "error").mockImplementation(() => undefined);
    await openAs(kGuest);
    await vi.waitFor(() => expect(shownTitles()).toHaveLength(3));
    await user.click(card("live-paid"));
    await vi.waitFor(() =>
      expect(logged).toHaveBeenCalledWith(
        "❌ joinListeningPartyV2 error:",
        expect.objectContaining({ message: "You need a ticket for this party." }),
      ),
    );
    expect(screen.queryByTestId("route")).toBeNull();
  });
});
