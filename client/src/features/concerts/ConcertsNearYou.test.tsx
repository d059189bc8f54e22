import { fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import ngeohash from "ngeohash";
import type { ComponentType } from "react";
import { MemoryRouter, Route, Routes } from "react-router-dom";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { type Operator, SeededServer } from "../../../test/server";
import type { GeoPoint } from "../../records/concert";

import type * as NearYou from "./ConcertsNearYou";
import type * as Hook from "./useNearbyConcerts";

const kDayMs = 24 * 60 * 60 * 1000;
const kBerlin: GeoPoint = { latitude: 52.52, longitude: 13.405 };

let server: SeededServer;
let Harness: ComponentType;
let ConcertDetail: ComponentType;

/** A venue `kmEast` kilometres east of Berlin (one degree of longitude there is 67.8 km). */
function eastOfBerlin(kmEast: number): GeoPoint {
  return { latitude: kBerlin.latitude, longitude: kBerlin.longitude + kmEast / 67.8 };
}

function seedConcert(operator: Operator, id: string, kmEast: number, genre: string, days: number) {
  const at = eastOfBerlin(kmEast);
  operator.setDoc(`tours/${id}`, {
    concertName: id,
    artistName: `${id} Band`,
    city: "Brandenburg",
    venue: `${id} Hall`,
    genre,
    date: { $timestamp: (Date.now() + days * kDayMs) * 1000 },
    latitude: at.latitude,
    longitude: at.longitude,
    geohash: ngeohash.encode(at.latitude, at.longitude, 12),
  });
}

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    seedConcert(operator, "Club Night", 3.5, "rock", 20);
    seedConcert(operator, "Open Air", 30.5, "Pop", 2);
    seedConcert(operator, "Far Fest", 120.5, "ROCK", 5);
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  const hook: typeof Hook = await import("./useNearbyConcerts");
  const nearYou: typeof NearYou = await import("./ConcertsNearYou");
  ({ default: ConcertDetail } = await import("./ConcertDetail"));
  Harness = function Harness() {
    return <nearYou.ConcertsNearYou concerts={hook.useNearbyConcerts()} />;
  };
});

afterAll(async () => {
  await server.stop();
});

afterEach(() => {
  vi.restoreAllMocks();
});

/** The device's location service: answers `at`, or refuses when null. */
function deviceLocation(at: GeoPoint | null) {
  const getCurrentPosition = vi.fn<Geolocation["getCurrentPosition"]>((answer, refuse) => {
    if (at) answer({ coords: at } as GeolocationPosition);
    else refuse?.({ code: 1, message: "User denied Geolocation" } as GeolocationPositionError);
  });
  Object.defineProperty(navigator, "geolocation", {
    configurable: true,
    value: { getCurrentPosition },
  });
  return getCurrentPosition;
}

function renderSection() {
  render(
    <MemoryRouter initialEntries={["/explore"]}>
      <Routes>
        <Route path="/explore" element={<Harness />} />
        <Route path="/concert/:id" element={<ConcertDetail />} />
      </Routes>
    </MemoryRouter>,
  );
}

/** The titles of the cards shown, in order. */
function shownConcerts(): string[] {
  const row = screen.queryByRole("list", { name: "Nearby concerts" });
  if (!row) return [];
  return within(row)
    .getAllByRole("link")
    .map((card) => card.querySelector("strong")?.textContent ?? "");
}

async function expectShown(titles: string[]) {
  await vi.waitFor(() => expect(shownConcerts()).toEqual(titles));
}

describe("ConcertsNearYou", () => {
  it("asks once for a precise position, then filters, sorts and widens as the controls say", async () => {
    const asked = deviceLocation(kBerlin);
    const user = userEvent.setup();
    renderSection();
    await expectShown(["Club Night", "Open Air"]);
    expect(asked).toHaveBeenCalledTimes(1);
    expect(asked.mock.calls[0]?.[2]).toMatchObject({ enableHighAccuracy: true });

    await user.click(screen.getByRole("button", { name: "Soon" }));
    await expectShown(["Open Air", "Club Night"]);

    await user.click(screen.getByRole("button", { name: "Rock" }));
    expect(screen.getByRole("button", { name: "Rock" }).getAttribute("aria-pressed")).toBe("true");
    await expectShown(["Club Night"]);

    fireEvent.change(screen.getByRole("slider"), { target: { value: "150" } });
    expect(screen.getByText("Radius: 150 km")).toBeTruthy();
    await expectShown(["Far Fest", "Club Night"]);

    await user.click(screen.getByRole("button", { name: "Nearby" }));
    await expectShown(["Club Night", "Far Fest"]);
    expect(asked).toHaveBeenCalledTimes(1);
  });

  it("shows the controls and no cards when the position is refused", async () => {
    deviceLocation(null);
    const warned = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const requests = vi.spyOn(globalThis, "fetch");
    renderSection();
    await vi.waitFor(() => expect(warned).toHaveBeenCalled());
    expect(screen.getByRole("heading", { name: "Concerts near you" })).toBeTruthy();
    expect(screen.getByText("Filter by genre")).toBeTruthy();
    expect(screen.getByText("Radius: 50 km")).toBeTruthy();
    expect(screen.getAllByRole("button").map((button) => button.textContent)).toContain("Soon");
    expect(shownConcerts()).toEqual([]);
    expect(requests).not.toHaveBeenCalled();
  });

  it("shows the latest load even when an earlier one answers after it", async () => {
    deviceLocation(kBerlin);
    const original = globalThis.fetch;
    let held = 0;
    // The first load's queries answer only after a later load has been shown.
    vi.spyOn(globalThis, "fetch").mockImplementation(async (input, init) => {
      const answer = await original(input, init);
      if (held < 1 && String(init?.body ?? "").includes("geohash")) {
        held += 1;
        await new Promise((resolve) => setTimeout(resolve, 1500));
      }
      return answer;
    });
    const user = userEvent.setup();
    renderSection();
    await vi.waitFor(() => expect(held).toBe(1));
    await user.click(screen.getByRole("button", { name: "Pop" }));
    await expectShown(["Open Air"]);
    await new Promise((resolve) => setTimeout(resolve, 2000));
    expect(shownConcerts()).toEqual(["Open Air"]);
  });

  it("opens a concert's page from its card", async () => {
    deviceLocation(kBerlin);
    const user = userEvent.setup();
    renderSection();
    await expectShown(["Club Night", "Open Air"]);
    await user.click(screen.getByRole("link", { name: /Open Air/ }));
    expect(await screen.findByRole("heading", { name: "Open Air" })).toBeTruthy();
    expect(screen.getByText("Open Air Band")).toBeTruthy();
  });
});
