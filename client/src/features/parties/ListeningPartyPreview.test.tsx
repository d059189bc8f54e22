import { doc, getDoc, signInWithEmailAndPassword, signOut } from "@lyravine/sdk";
import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ComponentType } from "react";
import { MemoryRouter, Route, Routes } from "react-router-dom";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { WebSocket } from "ws";

import { RouteShown } from "../../../test/RouteShown";
import { SeededServer } from "../../../test/server";
import type * as Backend from "../../backend";
import type * as AuthContext from "../../context/AuthContext";

import { hoursFromNow, seedParty } from "./testing/partyFixtures";

const kHost = { email: "preview-host@test.lyravine", password: "host-pass" };
const kGuest = { email: "preview-guest@test.lyravine", password: "guest-pass" };
const kHolder = { email: "preview-holder@test.lyravine", password: "holder-pass" };
const kPromotion = "A long evening of new songs. ".repeat(12).trim();

let server: SeededServer;
let backend: typeof Backend;
let auth: typeof AuthContext;
let ListeningPartyPreview: ComponentType;
let hostUid = "";

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    hostUid = operator.addUser(kHost.email, kHost.password);
    const guestUid = operator.addUser(kGuest.email, kGuest.password);
    const holderUid = operator.addUser(kHolder.email, kHolder.password);
    operator.setDoc(`users/${hostUid}`, {
      uid: hostUid,
      name: "Nova",
      artistName: "Nova Reyes",
      isArtist: true,
      profileImageURL: "https://pictures.example.com/nova.jpg",
    });
    for (const uid of [guestUid, holderUid]) {
      operator.setDoc(`users/${uid}`, { uid, name: "Guest", isArtist: false });
    }
    const paid = { freeForAll: false, price: 5 };
    seedParty(operator, "paid", hostUid, { ...paid, promotionText: kPromotion });
    seedParty(operator, "reminded", hostUid, { waitingCount: 2 });
    seedParty(operator, "overdue", hostUid, { partyDate: hoursFromNow(-1) });
    seedParty(operator, "ended", hostUid, { ...paid, status: "ended" });
    seedParty(operator, "to-cancel", hostUid, paid);
    seedParty(operator, "to-start", hostUid);
    seedParty(operator, "live-paid", hostUid, { ...paid, status: "live" });
    seedParty(operator, "live-free", hostUid, { status: "live" });
    operator.setDoc(`users/${holderUid}/purchasedParties/paid`, { partyId: "paid" });
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  // jsdom's WebSocket cannot fire its events in this runtime; the page's connection takes Node's.
  vi.stubGlobal("WebSocket", WebSocket);
  backend = await import("../../backend");
  auth = await import("../../context/AuthContext");
  ListeningPartyPreview = (await import("./ListeningPartyPreview")).default;
});

afterAll(async () => {
  await server.stop();
});

let alerts: string[];

beforeEach(() => {
  alerts = [];
  vi.spyOn(window, "alert").mockImplementation((text) => void alerts.push(String(text)));
});

afterEach(async () => {
  vi.restoreAllMocks();
  // Views close before the sign-out, so their listeners are not refused on the way out.
  cleanup();
  await signOut(backend.auth);
});

async function openAs(account: { email: string; password: string }, partyId: string) {
  await signInWithEmailAndPassword(backend.auth, account.email, account.password);
  render(
    <auth.AuthProvider>
      <MemoryRouter initialEntries={[`/party/${partyId}`]}>
        <Routes>
          <Route path="/party/:partyId" element={<ListeningPartyPreview />} />
          <Route path="*" element={<RouteShown />} />
        </Routes>
      </MemoryRouter>
    </auth.AuthProvider>,
  );
}

/** The labels of the buttons in the preview's control column, in order. */
function controls(): string[] {
  const column = document.querySelector(".party-preview-controls");
  return [...(column?.querySelectorAll("button") ?? [])].map((button) => button.textContent);
}

describe("ListeningPartyPreview", () => {
  it("says when a party does not exist", async () => {
    await openAs(kGuest, "nowhere");
    expect(await screen.findByText("Party not found")).toBeTruthy();
  });

  it("shows a guest the host, the countdown, the price and what a guest may do", async () => {
    const user = userEvent.setup();
    await openAs(kGuest, "paid");
    expect(await screen.findByRole("heading", { name: "paid" })).toBeTruthy();
    expect(await screen.findByText("Nova Reyes")).toBeTruthy();
    expect(screen.getByText("is hosting this listening party")).toBeTruthy();
    expect(screen.getByText(/^23h 5\dm \d+s$/)).toBeTruthy();
    expect(screen.getByText("🎟 €5.00")).toBeTruthy();
    await vi.waitFor(() =>
      expect(controls()).toEqual(["Waiting for Start", "Buy Ticket", "Notify Me"]),
    );
    expect(screen.getByRole("button", { name: "Waiting for Start" })).toHaveProperty(
      "disabled",
      true,
    );

    await user.click(screen.getByRole("button", { name: kPromotion }));
    expect(alerts).toEqual([kPromotion]);
    await user.click(screen.getByRole("button", { name: /Nova Reyes/ }));
    expect(screen.getByTestId("route").textContent).toBe(`/user/${hostUid}`);
  });

  it("never offers the host a ticket or a reminder", async () => {
    await openAs(kHost, "paid");
    await screen.findByRole("heading", { name: "paid" });
    await new Promise((resolve) => setTimeout(resolve, 200));
    expect(controls()).toEqual(["Start Party", "Cancel Party"]);
  });

  it("offers no ticket to a guest who holds one", async () => {
    await openAs(kHolder, "paid");
    await vi.waitFor(() => expect(controls()).toEqual(["Waiting for Start", "Notify Me"]));
  });

  it("turns the reminder on and off, its label following the record", async () => {
    const user = userEvent.setup();
    await openAs(kGuest, "reminded");
    await user.click(await screen.findByRole("button", { name: "Notify Me" }));
    await user.click(await screen.findByRole("button", { name: "Reminder Active" }));
    expect(await screen.findByRole("button", { name: "Notify Me" })).toBeTruthy();
    const party = await getDoc(doc(backend.db, "listeningParties", "reminded"));
    expect(party.data()?.["waitingCount"]).toBe(2);
  });

  it("reads LIVE RIGHT NOW once the start has passed, and guests still wait", async () => {
    await openAs(kGuest, "overdue");
    expect(await screen.findByText("LIVE RIGHT NOW")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Waiting for Start" })).toBeTruthy();
  });

  it("offers only Party Over once the party has ended", async () => {
    const user = userEvent.setup();
    await openAs(kGuest, "ended");
    await vi.waitFor(() => expect(controls()).toEqual(["Party Over"]));
    expect(screen.queryByText(/LIVE/)).toBeNull();
    await user.click(screen.getByRole("button", { name: "Party Over" }));
    expect(screen.queryByTestId("route")).toBeNull();
  });

  it("lets the host cancel at once, and follows the record to Party Over", async () => {
    const user = userEvent.setup();
    const asked = vi.spyOn(window, "confirm");
    await openAs(kHost, "to-cancel");
    await user.click(await screen.findByRole("button", { name: "Cancel Party" }));
    await vi.waitFor(() => expect(controls()).toEqual(["Party Over", "Cancel Party"]));
    expect(asked).not.toHaveBeenCalled();
  });

  it("starts the party after the host confirms, then offers Go to Party", async () => {
    const user = userEvent.setup();
    const asked = vi.spyOn(window, "confirm").mockReturnValueOnce(false).mockReturnValue(true);
    await openAs(kHost, "to-start");
    const start = await screen.findByRole("button", { name: "Start Party" });
    await user.click(start);
    expect(asked).toHaveBeenCalledWith("Start Listening Party?");
    await user.click(start);
    expect(await screen.findByText("LIVE")).toBeTruthy();
    expect(await screen.findByRole("button", { name: "Go to Party" })).toBeTruthy();
  });

  it("enters a live party once admitted", async () => {
    const user = userEvent.setup();
    await openAs(kGuest, "live-free");
    await user.click(await screen.findByRole("button", { name: "Go to Party" }));
    expect((await screen.findByTestId("route")).textContent).toBe("/party/live-free/live");
  });

  it("stays when the service refuses the admission, and logs why", async () => {
    const user = userEvent.setup();
    const logged = vi.spyOn(console, "error").mockImplementation(() => undefined);
    await openAs(kGuest, "live-paid");
    await user.click(await screen.findByRole("button", { name: "Go to Party" }));
    await vi.waitFor(() =>
      expect(logged).toHaveBeenCalledWith(
        "❌ joinListeningPartyV2 error:",
        expect.objectContaining({ message: "You need a ticket for this party." }),
      ),
    );
    expect(screen.queryByTestId("route")).toBeNull();
  });
});
