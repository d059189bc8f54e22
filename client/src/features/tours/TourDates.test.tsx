import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ComponentType } from "react";
import { MemoryRouter, Route, Routes } from "react-router-dom";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { type Operator, SeededServer } from "../../../test/server";

let server: SeededServer;
let TourDates: ComponentType;

const kDay = 86_400_000_000;
const kNowMicros = Date.now() * 1000;

function tour(operator: Operator, uid: string, id: string, fields: Record<string, unknown>) {
  operator.setDoc(`users/${uid}/tours/${id}`, {
    id,
    artistID: uid,
    venue: "Hall",
    location: "Main St 1",
    city: "Köln",
    country: "DE",
    price: "25",
    ticketsAvailable: false,
    ticketPlatform: "",
    flyerURL: "",
    ...fields,
  });
}

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    tour(operator, "theo", "later", {
      concertName: "Next Year",
      date: { $timestamp: kNowMicros + 300 * kDay },
      ticketsAvailable: true,
      ticketPlatform: " tickets.example.com/next ",
    });
    tour(operator, "theo", "past", {
      concertName: "Long Ago",
      date: { $timestamp: kNowMicros - 400 * kDay },
      // Sold, but with no shop to send anyone to.
      ticketsAvailable: true,
    });
    tour(operator, "theo", "undated", { concertName: "", date: null });
    tour(operator, "theo", "soon", {
      concertName: "Soon",
      date: { $timestamp: kNowMicros + 2 * kDay },
      ticketsAvailable: true,
      ticketPlatform: "javascript:alert(1)",
    });
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  ({ default: TourDates } = await import("./TourDates"));
});

afterAll(async () => {
  await server.stop();
});

afterEach(() => {
  vi.restoreAllMocks();
});

function renderAt(path: string) {
  render(
    <MemoryRouter initialEntries={[path]}>
      <Routes>
        <Route path="/user/:id/tourdates" element={<TourDates />} />
      </Routes>
    </MemoryRouter>,
  );
}

async function cards() {
  return within(await screen.findByRole("list")).getAllByRole("listitem");
}

function cardOf(name: string) {
  const card = screen.getByText(name).closest("li");
  if (!card) throw new Error(`no card for ${name}`);
  return within(card);
}

describe("TourDates", () => {
  it("lists every concert, past ones too, earliest first with an undated one as now", async () => {
    renderAt("/user/theo/tourdates");
    expect(screen.getByText("Lade Tourdaten...")).toBeTruthy();
    const names = (await cards()).map((card) => card.querySelector("strong")?.textContent);
    expect(names).toEqual(["Long Ago", "Untitled Concert", "Soon", "Next Year"]);
    expect(cardOf("Untitled Concert").getByText("TBA")).toBeTruthy();
    expect(cardOf("Long Ago").getByText("Hall — Köln, DE")).toBeTruthy();
    expect(cardOf("Long Ago").getByText("25 €")).toBeTruthy();
  });

  it("offers tickets only where a shop is given, and opens only web addresses", async () => {
    const user = userEvent.setup();
    const opened = vi.spyOn(window, "open").mockImplementation(() => null);
    const alerted = vi.spyOn(window, "alert").mockImplementation(() => undefined);
    renderAt("/user/theo/tourdates");
    await cards();
    expect(cardOf("Long Ago").queryByRole("button", { name: "Buy Ticket" })).toBeNull();
    expect(cardOf("Untitled Concert").queryByRole("button", { name: "Buy Ticket" })).toBeNull();

    await user.click(cardOf("Next Year").getByRole("button", { name: "Buy Ticket" }));
    expect(opened).toHaveBeenCalledWith(
      "https://tickets.example.com/next",
      "_blank",
      "noopener,noreferrer",
    );

    opened.mockClear();
    await user.click(cardOf("Soon").getByRole("button", { name: "Buy Ticket" }));
    expect(opened).not.toHaveBeenCalled();
    expect(alerted).toHaveBeenCalledWith('❌ Links starting with "javascript:" are not opened.');
  });

  it("opens the calendar only for a dated concert, and the map for every one", async () => {
    const user = userEvent.setup();
    const opened = vi.spyOn(window, "open").mockImplementation(() => null);
    renderAt("/user/theo/tourdates");
    await cards();
    await user.click(cardOf("Untitled Concert").getByRole("button", { name: "Calendar" }));
    expect(opened).not.toHaveBeenCalled();
    await user.click(cardOf("Soon").getByRole("button", { name: "Calendar" }));
    expect(opened.mock.calls[0]?.[0]).toMatch(
      /^https:\/\/calendar\.google\.com\/calendar\/render\?action=TEMPLATE&text=Soon&dates=/,
    );
    await user.click(cardOf("Untitled Concert").getByRole("button", { name: "Map" }));
    expect(opened.mock.calls[1]?.[0]).toBe(
      "https://www.google.com/maps/search/?api=1&query=Hall%2C%20Main%20St%201%2C%20K%C3%B6ln%2C%20DE",
    );
  });

  it("shows that there are no shows for a user without tours", async () => {
    renderAt("/user/nobody/tourdates");
    expect(await screen.findByText("No upcoming shows.")).toBeTruthy();
  });
});
