import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ComponentType } from "react";
import { MemoryRouter, Route, Routes } from "react-router-dom";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { SeededServer } from "../../../test/server";

const kTicketShops = {
  "https-shop": "https://tickets.example/night",
  "http-shop": "http://tickets.example/night",
  "bare-shop": "tickets.example/night",
  "script-shop": "javascript:alert(1)",
  "mail-shop": "mailto:box@tickets.example",
  "no-shop": "",
};

let server: SeededServer;
let ConcertDetail: ComponentType;

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    for (const [id, ticketPlatform] of Object.entries(kTicketShops)) {
      operator.setDoc(`tours/${id}`, {
        concertName: "Night Show",
        artistName: "Ann",
        venue: "Hall 9",
        city: "Berlin",
        flyerURL: "http://127.0.0.1:9/flyer.jpg",
        ticketPlatform,
        date: { $timestamp: Date.UTC(2027, 2, 3, 19, 30) * 1000 },
        latitude: 52.5,
        longitude: 13.4,
        geohash: "u33dc0000000",
      });
    }
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  ({ default: ConcertDetail } = await import("./ConcertDetail"));
});

afterAll(async () => {
  await server.stop();
});

afterEach(() => {
  vi.restoreAllMocks();
});

function renderConcert(id: string) {
  render(
    <MemoryRouter initialEntries={[`/concert/${id}`]}>
      <Routes>
        <Route path="/concert/:id" element={<ConcertDetail />} />
      </Routes>
    </MemoryRouter>,
  );
}

describe("ConcertDetail", () => {
  it("shows the flyer, name, artist, venue, city and start", async () => {
    renderConcert("https-shop");
    expect(await screen.findByRole("heading", { name: "Night Show" })).toBeTruthy();
    expect(screen.getByText("Ann")).toBeTruthy();
    expect(screen.getByText("Hall 9, Berlin")).toBeTruthy();
    const start = new Date(Date.UTC(2027, 2, 3, 19, 30));
    expect(screen.getByText(start.getFullYear().toString(), { exact: false })).toBeTruthy();
    expect(document.querySelector("img")?.getAttribute("src")).toBe("http://127.0.0.1:9/flyer.jpg");
  });

  // The shop address was typed by the artist: only a web address gets a button.
  it.each([
    ["https-shop", "https://tickets.example/night"],
    ["http-shop", "http://tickets.example/night"],
    ["bare-shop", "https://tickets.example/night"],
    ["script-shop", null],
    ["mail-shop", null],
    ["no-shop", null],
  ])("for %s opens %s from Buy Ticket", async (id, opened) => {
    const open = vi.spyOn(window, "open").mockImplementation(() => null);
    const user = userEvent.setup();
    renderConcert(id);
    await screen.findByRole("heading", { name: "Night Show" });
    const buy = screen.queryByRole("button", { name: "Buy Ticket" });
    if (opened === null) {
      expect(buy).toBeNull();
      return;
    }
    if (!buy) throw new Error("no Buy Ticket button");
    await user.click(buy);
    expect(open).toHaveBeenCalledWith(opened, "_blank", "noopener,noreferrer");
  });

  it("says so when there is no such concert", async () => {
    renderConcert("missing");
    expect(await screen.findByText("Concert not found.")).toBeTruthy();
  });
});
