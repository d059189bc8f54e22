import { collection, createUserWithEmailAndPassword, getDocs } from "@lyravine/sdk";
import { fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter } from "react-router-dom";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { kCleanPicture, pictureFile } from "../../../test/pictures";
import { auth, db } from "../../backend";
import { AuthProvider } from "../../context/AuthContext";

import ArtistTourDates from "./ArtistTourDates";

let uid = "";

beforeAll(async () => {
  const email = `touring-${crypto.randomUUID()}@t.lv`;
  uid = (await createUserWithEmailAndPassword(auth, email, "tour-pass")).user.uid;
});

afterEach(() => {
  vi.restoreAllMocks();
});

/**
 * Every request the page sends, as "METHOD path"; Blob bodies go as their bytes, which Node's
 * fetch cannot send from jsdom's Blob. Every request still reaches the real server.
 */
function recordRequests(): string[] {
  const requests: string[] = [];
  const original = globalThis.fetch;
  vi.spyOn(globalThis, "fetch").mockImplementation(async (input, init) => {
    requests.push(
      `${init?.method ?? "GET"} ${decodeURIComponent(new URL(String(input)).pathname)}`,
    );
    const body = init?.body;
    if (body instanceof Blob) return original(input, { ...init, body: await body.arrayBuffer() });
    return original(input, init);
  });
  return requests;
}

async function storedTours() {
  const snapshot = await getDocs(collection(db, "users", uid, "tours"));
  return snapshot.docs.map((entry) => entry.data() ?? {});
}

async function renderPage() {
  render(
    <AuthProvider>
      <MemoryRouter>
        <ArtistTourDates />
      </MemoryRouter>
    </AuthProvider>,
  );
  return screen.findByRole("button", { name: "+ Add Tour" });
}

function dialog() {
  return within(screen.getByRole("dialog", { name: "Add Concert" }));
}

function chooseFlyer() {
  const chooser = screen.getByLabelText("Flyer:");
  fireEvent.change(chooser, { target: { files: [pictureFile(kCleanPicture, "flyer.png")] } });
}

describe("ArtistTourDates", () => {
  it("opens the dialog empty every time, whatever the last opening held", async () => {
    const user = userEvent.setup();
    await user.click(await renderPage());
    await user.type(dialog().getByLabelText("Concert Name"), "First");
    await user.click(dialog().getByLabelText("Sell Tickets?"));
    await user.type(dialog().getByLabelText("Ticket Link (https://...)"), "shop.example.com");
    chooseFlyer();
    await user.click(dialog().getByRole("button", { name: "Cancel" }));
    expect(screen.queryByRole("dialog")).toBeNull();

    await user.click(screen.getByRole("button", { name: "+ Add Tour" }));
    expect(dialog().getByLabelText("Concert Name")).toHaveProperty("value", "");
    expect(dialog().getByLabelText("Sell Tickets?")).toHaveProperty("checked", false);
    expect(dialog().queryByLabelText("Ticket Link (https://...)")).toBeNull();
    expect(dialog().getByLabelText<HTMLInputElement>("Flyer:").files).toHaveLength(0);
  });

  it("stores nothing and uploads no flyer for a save without a date", async () => {
    const user = userEvent.setup();
    await user.click(await renderPage());
    await user.type(dialog().getByLabelText("Concert Name"), "Undated");
    chooseFlyer();
    const requests = recordRequests();
    await user.click(dialog().getByRole("button", { name: "Save" }));
    expect(screen.getByRole("dialog", { name: "Add Concert" })).toBeTruthy();
    expect(requests).toEqual([]);
    expect(await storedTours()).toEqual([]);
  });

  it("saves once with its flyer however often Save is pressed, then lists the tour", async () => {
    const user = userEvent.setup();
    await user.click(await renderPage());
    await user.type(dialog().getByLabelText("Concert Name"), "Night Show");
    await user.type(dialog().getByLabelText("Price (€)"), "19");
    fireEvent.change(dialog().getByLabelText("Date and time"), {
      target: { value: "2027-03-03T19:30" },
    });
    chooseFlyer();
    const requests = recordRequests();
    const save = dialog().getByRole("button", { name: "Save" });
    fireEvent.click(save);
    fireEvent.click(save);
    expect(await screen.findByText("Night Show")).toBeTruthy();
    expect(screen.queryByRole("dialog")).toBeNull();

    const tours = await storedTours();
    expect(tours).toHaveLength(1);
    const [stored] = tours;
    expect(stored).toMatchObject({
      concertName: "Night Show",
      price: "19",
      venue: "",
      artistID: uid,
    });
    expect((stored?.["date"] as { toDate(): Date }).toDate()).toEqual(new Date(2027, 2, 3, 19, 30));
    const uploads = requests.filter((request) => request.includes("tourFlyers/"));
    expect(uploads).toEqual([
      expect.stringMatching(new RegExp(`^POST .*tourFlyers/${uid}/${String(stored?.["id"])}$`)),
    ]);
    expect(stored?.["flyerURL"]).not.toBe("");
  });

  it("deletes a tour only once the artist confirms", async () => {
    const user = userEvent.setup();
    await renderPage();
    const card = (await screen.findByText("Night Show")).closest("li");
    if (!card) throw new Error("no card");
    const asked = vi.spyOn(window, "confirm").mockReturnValueOnce(false).mockReturnValueOnce(true);
    await user.click(within(card).getByRole("button", { name: "Delete Tour" }));
    expect(asked).toHaveBeenLastCalledWith("Delete Tour?");
    expect(await storedTours()).toHaveLength(1);
    await user.click(within(card).getByRole("button", { name: "Delete Tour" }));
    await vi.waitFor(() => expect(screen.queryByText("Night Show")).toBeNull());
    expect(await storedTours()).toEqual([]);
  });
});
