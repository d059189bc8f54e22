import { collection, getDocs, signInWithEmailAndPassword } from "@lyravine/sdk";
import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { recordCommits } from "../../../test/commits";
import { SeededServer } from "../../../test/server";
import type * as Backend from "../../backend";

import type * as Dialog from "./BookingRequestDialog";

const kSender = { email: "fan@test.lyravine", password: "fan-pass" };
const kArtist = { email: "nova@test.lyravine", password: "nova-pass" };

let server: SeededServer;
let senderUid = "";
let artistUid = "";
let backend: typeof Backend;
let dialog: typeof Dialog;

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    senderUid = operator.addUser(kSender.email, kSender.password);
    artistUid = operator.addUser(kArtist.email, kArtist.password);
    operator.setDoc(`users/${senderUid}`, { uid: senderUid, name: "Lena" });
    operator.setDoc(`users/${artistUid}`, {
      uid: artistUid,
      name: "Nova",
      allowsBookingRequests: true,
    });
    operator.setDoc("users/closed", { uid: "closed", name: "Theo", allowsBookingRequests: false });
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  backend = await import("../../backend");
  dialog = await import("./BookingRequestDialog");
  await signInWithEmailAndPassword(backend.auth, kSender.email, kSender.password);
});

afterAll(async () => {
  await server.stop();
});

afterEach(() => {
  vi.restoreAllMocks();
});

const kTyped = {
  Location: "Köln, Club Bahnhof",
  Date: "2027-03-03",
  Type: "Club night",
  Phone: "+49 221 123",
  Email: "lena@example.com",
  "Additional Info": "Two sets",
};

/** The profile's part: it holds the values and shows the dialog until it closes. */
function Page({ artist }: { artist: string }) {
  const [form, setForm] = useState(dialog.emptyBookingForm);
  const [open, setOpen] = useState(true);
  if (!open) return <p>closed</p>;
  return (
    <dialog.BookingRequestDialog
      artistUid={artist}
      form={form}
      onFormChange={setForm}
      onClose={() => setOpen(false)}
    />
  );
}

async function fill(user: ReturnType<typeof userEvent.setup>, values: Record<string, string>) {
  for (const [label, value] of Object.entries(values)) {
    if (value !== "") await user.type(screen.getByLabelText(label), value);
  }
}

function stubAlert() {
  return vi.spyOn(window, "alert").mockImplementation(() => undefined);
}

describe("BookingRequestDialog", () => {
  it("sends nothing while a required field is empty", async () => {
    const user = userEvent.setup();
    const alerted = stubAlert();
    render(<Page artist={artistUid} />);
    const commits = recordCommits();
    await fill(user, { ...kTyped, Phone: "" });
    await user.click(screen.getByRole("button", { name: "Send Request" }));
    expect(alerted).toHaveBeenCalledWith("Please fill in all required fields.");
    expect(commits).toEqual([]);
    expect(screen.getByLabelText("Location")).toHaveProperty("value", kTyped.Location);
  });

  it("keeps the values when the artist does not take bookings", async () => {
    const user = userEvent.setup();
    const alerted = stubAlert();
    render(<Page artist="closed" />);
    await fill(user, kTyped);
    await user.click(screen.getByRole("button", { name: "Send Request" }));
    await vi.waitFor(() => expect(alerted).toHaveBeenCalledWith(dialog.kBookingRefused));
    expect(alerted).toHaveBeenCalledTimes(1);
    expect(screen.queryByText("closed")).toBeNull();
    for (const [label, value] of Object.entries(kTyped)) {
      expect(screen.getByLabelText(label)).toHaveProperty("value", value);
    }
  });

  it("writes both copies, tells the artist and closes", async () => {
    const user = userEvent.setup();
    const alerted = stubAlert();
    render(<Page artist={artistUid} />);
    const commits = recordCommits();
    await fill(user, { ...kTyped, "Additional Info": "" });
    await user.click(screen.getByRole("button", { name: "Send Request" }));
    expect(await screen.findByText("closed")).toBeTruthy();
    expect(alerted).toHaveBeenCalledWith("Booking request sent!");
    expect(commits.slice(0, 2)).toEqual([
      expect.stringMatching(`^set users/${artistUid}/received_booking_requests/`),
      expect.stringMatching(`^set users/${senderUid}/sent_booking_requests/`),
    ]);

    const sent = await getDocs(collection(backend.db, "users", senderUid, "sent_booking_requests"));
    expect(sent.docs.map((entry) => entry.data())).toEqual([
      expect.objectContaining({
        bookingID: sent.docs[0]?.id,
        senderUID: senderUid,
        artistUID: artistUid,
        location: kTyped.Location,
        date: kTyped.Date,
        additionalInfo: "",
      }),
    ]);

    await signInWithEmailAndPassword(backend.auth, kArtist.email, kArtist.password);
    try {
      const received = await getDocs(
        collection(backend.db, "users", artistUid, "received_booking_requests"),
      );
      expect(received.docs.map((entry) => entry.id)).toEqual([sent.docs[0]?.id]);
      const notified = await getDocs(
        collection(backend.db, "users", artistUid, "notifications", "6", "6"),
      );
      expect(notified.docs.map((entry) => entry.data())).toEqual([
        expect.objectContaining({ tag: 6, senderUID: senderUid, artistID: artistUid, songID: "" }),
      ]);
    } finally {
      await signInWithEmailAndPassword(backend.auth, kSender.email, kSender.password);
    }
  });
});
