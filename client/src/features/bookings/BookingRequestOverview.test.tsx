import { doc, getDoc, signInWithEmailAndPassword } from "@lyravine/sdk";
import { cleanup, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ComponentType } from "react";
import { MemoryRouter } from "react-router-dom";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { type Operator, SeededServer } from "../../../test/server";
import type * as Backend from "../../backend";
import type * as AuthContext from "../../context/AuthContext";

const kArtist = { email: "nova@test.lyravine", password: "nova-pass" };
const kSender = { email: "lena@test.lyravine", password: "lena-pass" };
const kHour = 3_600_000_000;
const kNowMicros = Date.now() * 1000;

let server: SeededServer;
let artistUid = "";
let senderUid = "";
let backend: typeof Backend;
let auth: typeof AuthContext;
let BookingRequestOverview: ComponentType;

/** A received request; with `sent`, also the sender's copy. */
function request(
  operator: Operator,
  id: string,
  senderUID: string,
  hoursAgo: number,
  fields: Record<string, unknown>,
  sent = false,
) {
  const record = {
    bookingID: id,
    senderUID,
    artistUID: artistUid,
    location: "Köln",
    date: "2027-03-03",
    type: "Club night",
    phone: "+49 221 123",
    email: `${id}@example.com`,
    additionalInfo: "",
    timestamp: { $timestamp: kNowMicros - hoursAgo * kHour },
  };
  operator.setDoc(`users/${artistUid}/received_booking_requests/${id}`, { ...record, ...fields });
  if (sent) operator.setDoc(`users/${senderUID}/sent_booking_requests/${id}`, record);
}

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    artistUid = operator.addUser(kArtist.email, kArtist.password);
    senderUid = operator.addUser(kSender.email, kSender.password);
    operator.setDoc(`users/${artistUid}`, { uid: artistUid, name: "Nova" });
    operator.setDoc(`users/${senderUid}`, { uid: senderUid, name: "Lena" });
    operator.setDoc("users/max", { uid: "max", name: "Max" });
    operator.setDoc("users/zed", { uid: "zed", name: "Zed" });
    request(operator, "to-accept", senderUid, 1, { additionalInfo: "Two sets" }, true);
    request(operator, "zero", "zed", 2, { accepted: 0 });
    request(operator, "to-decline", senderUid, 3, { location: "Bonn" }, true);
    request(operator, "accepted", "max", 4, { accepted: 1 });
    request(operator, "ghost", "ghost", 5, { accepted: 2, date: "next summer" });
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  backend = await import("../../backend");
  auth = await import("../../context/AuthContext");
  ({ default: BookingRequestOverview } = await import("./BookingRequestOverview"));
  await signInWithEmailAndPassword(backend.auth, kArtist.email, kArtist.password);
});

afterAll(async () => {
  await server.stop();
});

afterEach(() => {
  vi.restoreAllMocks();
});

function renderInbox() {
  render(
    <auth.AuthProvider>
      <MemoryRouter>
        <BookingRequestOverview />
      </MemoryRouter>
    </auth.AuthProvider>,
  );
}

/** Each card as "name: badge", in the order shown. */
function cards(): string[] {
  return screen.getAllByRole("listitem").map((card) => {
    const name = card.querySelector("strong")?.textContent;
    return `${name}: ${card.querySelector(".booking-badge")?.textContent}`;
  });
}

function cardWithEmail(email: string) {
  const card = screen.getByText(email).closest("li");
  if (!card) throw new Error(`no card for ${email}`);
  return within(card);
}

/** Whether the sender still holds a copy, read as the sender; the view is closed first. */
async function senderCopyExists(bookingID: string): Promise<boolean> {
  cleanup();
  await signInWithEmailAndPassword(backend.auth, kSender.email, kSender.password);
  try {
    const copy = doc(backend.db, "users", senderUid, "sent_booking_requests", bookingID);
    return (await getDoc(copy)).exists();
  } finally {
    await signInWithEmailAndPassword(backend.auth, kArtist.email, kArtist.password);
  }
}

describe("BookingRequestOverview", () => {
  it("lists every request newest first and only the open ones under Only Open", async () => {
    const user = userEvent.setup();
    renderInbox();
    await screen.findByText("ghost@example.com");
    expect(cards()).toEqual([
      "Lena: Open",
      "Zed: Open",
      "Lena: Open",
      "Max: Accepted",
      "Unknown: Declined",
    ]);
    const newest = cardWithEmail("to-accept@example.com");
    expect(newest.getByText("3 Mar 2027")).toBeTruthy();
    expect(newest.getByText("Two sets")).toBeTruthy();
    expect(cardWithEmail("ghost@example.com").getByText("Invalid Date")).toBeTruthy();

    await user.click(screen.getByRole("button", { name: "Only Open" }));
    expect(cards()).toEqual(["Lena: Open", "Zed: Open", "Lena: Open"]);
    await user.click(screen.getByRole("button", { name: "All" }));
    expect(cards()).toHaveLength(5);
  });

  it("accepting deletes the sender's copy, and reopening does not bring it back", async () => {
    const user = userEvent.setup();
    renderInbox();
    await screen.findByText("to-accept@example.com");
    await user.click(
      cardWithEmail("to-accept@example.com").getByRole("button", { name: "Accept" }),
    );
    await vi.waitFor(() => expect(cards()[0]).toBe("Lena: Accepted"));
    expect(await senderCopyExists("to-accept")).toBe(false);

    renderInbox();
    await screen.findByText("to-accept@example.com");
    await user.click(
      cardWithEmail("to-accept@example.com").getByRole("button", { name: "Reopen" }),
    );
    await vi.waitFor(() => expect(cards()[0]).toBe("Lena: Open"));
    await user.click(screen.getByRole("button", { name: "Only Open" }));
    expect(screen.getByText("to-accept@example.com")).toBeTruthy();
    expect(await senderCopyExists("to-accept")).toBe(false);
  });

  it("declining deletes the sender's copy too", async () => {
    const user = userEvent.setup();
    renderInbox();
    await screen.findByText("to-decline@example.com");
    await user.click(
      cardWithEmail("to-decline@example.com").getByRole("button", { name: "Decline" }),
    );
    await vi.waitFor(() => expect(cards()[2]).toBe("Lena: Declined"));
    expect(await senderCopyExists("to-decline")).toBe(false);
  });

  it("hands the sender's addresses and place to the system from Contact", async () => {
    const user = userEvent.setup();
    const opened = vi.spyOn(window, "open").mockImplementation(() => null);
    renderInbox();
    await screen.findByText("to-decline@example.com");
    await user.click(
      cardWithEmail("to-decline@example.com").getByRole("button", { name: "Contact" }),
    );
    const contact = within(screen.getByRole("dialog", { name: "Contact" }));
    await user.click(contact.getByRole("button", { name: "Send E-Mail" }));
    await user.click(contact.getByRole("button", { name: "Call" }));
    await user.click(contact.getByRole("button", { name: "Show on Maps" }));
    expect(opened.mock.calls.map(([url]) => url)).toEqual([
      "mailto:to-decline@example.com",
      "tel:+49 221 123",
      "https://www.google.com/maps/search/?api=1&query=Bonn",
    ]);
    await user.click(contact.getByRole("button", { name: "Close" }));
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});
