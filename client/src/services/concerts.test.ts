import { Timestamp } from "@lyravine/sdk";
import ngeohash from "ngeohash";
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";

import { type Operator, SeededServer } from "../../test/server";
import type { ConcertRecord, GeoPoint } from "../records/concert";

import type * as Concerts from "./concerts";

const kDayMs = 24 * 60 * 60 * 1000;
const kBerlin: GeoPoint = { latitude: 52.52, longitude: 13.405 };
const kAt52North: GeoPoint = { latitude: 52, longitude: 13 };

let server: SeededServer;
let concerts: typeof Concerts;

/** The point `distanceKm` from `from` in the direction `bearing` (degrees from north). */
function destination(from: GeoPoint, distanceKm: number, bearing: number): GeoPoint {
  const angle = distanceKm / 6371;
  const phi1 = (from.latitude * Math.PI) / 180;
  const lambda1 = (from.longitude * Math.PI) / 180;
  const theta = (bearing * Math.PI) / 180;
  const phi2 = Math.asin(
    Math.sin(phi1) * Math.cos(angle) + Math.cos(phi1) * Math.sin(angle) * Math.cos(theta),
  );
  const lambda2 =
    lambda1 +
    Math.atan2(
      Math.sin(theta) * Math.sin(angle) * Math.cos(phi1),
      Math.cos(angle) - Math.sin(phi1) * Math.sin(phi2),
    );
  const longitude = ((((lambda2 * 180) / Math.PI + 540) % 360) + 360) % 360;
  return { latitude: (phi2 * 180) / Math.PI, longitude: longitude - 180 };
}

function stamp(instant: number) {
  return { $timestamp: Math.round(instant * 1000) };
}

/** A concert document as the service publishes it, at `at`, starting `inDays` from now. */
function seedConcert(operator: Operator, id: string, at: GeoPoint | null, fields: object = {}) {
  const position = at && {
    latitude: at.latitude,
    longitude: at.longitude,
    geohash: ngeohash.encode(at.latitude, at.longitude, 12),
  };
  operator.setDoc(`tours/${id}`, {
    concertName: id,
    artistName: "Ann",
    city: "Somewhere",
    genre: "rock",
    date: stamp(Date.now() + 7 * kDayMs),
    ...position,
    ...fields,
  });
}

// Positions are written with a fraction so that the service stores doubles, as its trigger does.
const kJustInside19 = destination(kAt52North, 18.95, 45);
const kJustInside200 = destination(kAt52North, 199.5, 100);
const kJustOutside200 = destination(kAt52North, 200.5, 100);
// Fiji: 179.95° E, and a venue 40 km east of it, past the date line at 179.6° W.
const kBeforeDateLine: GeoPoint = { latitude: -17.5, longitude: 179.95 };
const kPastDateLine = destination(kBeforeDateLine, 40, 90);

beforeAll(async () => {
  server = await SeededServer.start((operator) => {
    seedConcert(operator, "inside-19", kJustInside19);
    seedConcert(operator, "inside-200", kJustInside200);
    seedConcert(operator, "outside-200", kJustOutside200);
    seedConcert(operator, "no-position", null, { geohash: ngeohash.encode(52, 13, 12) });
    seedConcert(operator, "no-date", kAt52North, { date: null });
    seedConcert(operator, "last-month", kAt52North, { date: stamp(Date.now() - 30 * kDayMs) });
    seedConcert(operator, "across-date-line", kPastDateLine);
    seedConcert(operator, "reference", { latitude: 57.64911, longitude: 10.40744 });
  });
  vi.stubEnv("VITE_SERVICE_URL", server.url);
  concerts = await import("./concerts");
});

afterAll(async () => {
  await server.stop();
});

function concertAt(
  id: string,
  at: GeoPoint | null,
  date: number | null,
  genre = "",
): ConcertRecord {
  return {
    id,
    concertName: id,
    artistName: "",
    venue: "",
    city: "",
    country: "",
    flyerURL: "",
    ticketPlatform: "",
    genre,
    geohash: "",
    date: date === null ? null : Timestamp.fromMillis(date),
    position: at,
  };
}

describe("distanceInKM", () => {
  it.each([
    ["the same point", kBerlin, kBerlin, 0],
    ["Berlin to Hamburg", kBerlin, { latitude: 53.5511, longitude: 9.9937 }, 255.3],
    [
      "a quarter of the equator",
      { latitude: 0, longitude: 0 },
      { latitude: 0, longitude: 90 },
      10007.5,
    ],
    [
      "across the date line",
      { latitude: 0, longitude: 179.5 },
      { latitude: 0, longitude: -179.5 },
      111.2,
    ],
  ])("measures %s", (_, from, to, km) => {
    expect(concerts.distanceInKM(from, to)).toBeCloseTo(km, 1);
  });
});

describe("pickNearbyConcerts", () => {
  const now = Date.UTC(2027, 5, 1, 18, 0);
  const soon = now + kDayMs;
  const search = { center: kBerlin, radiusKm: 50, genres: [], sort: "distance" } as const;
  const ids = (picked: readonly ConcertRecord[]) => picked.map((concert) => concert.id);

  it.each([
    ["49.9 km away at radius 50", true, destination(kBerlin, 49.9, 30), soon, 50],
    ["49.9 km away at radius 49", false, destination(kBerlin, 49.9, 30), soon, 49],
    ["that started 4 minutes ago", true, kBerlin, now - 4 * 60 * 1000, 50],
    ["that started 6 minutes ago", false, kBerlin, now - 6 * 60 * 1000, 50],
    ["without a position", false, null, soon, 50],
    ["without a start", false, kBerlin, null, 50],
  ])("a concert %s is listed: %s", (_, listed, at, date, radiusKm) => {
    const picked = concerts.pickNearbyConcerts(
      [concertAt("c", at, date)],
      { ...search, radiusKm },
      new Date(now),
    );
    expect(ids(picked)).toEqual(listed ? ["c"] : []);
  });

  it.each([
    [["Rock"], "rock", true],
    [["Rock"], "ROCK", true],
    [["Rock"], "Pop", false],
    [["Rock"], "", false],
    [["Hip-Hop", "R&B"], "r&b", true],
    [[], "", true],
  ])("with genres %j lists a concert of genre %j: %s", (genres, genre, listed) => {
    const picked = concerts.pickNearbyConcerts(
      [concertAt("c", kBerlin, soon, genre)],
      { ...search, genres },
      new Date(now),
    );
    expect(ids(picked)).toEqual(listed ? ["c"] : []);
  });

  const farNextWeek = concertAt("far-next-week", destination(kBerlin, 40, 0), now + 7 * kDayMs);
  const nearNextMonth = concertAt("near-next-month", destination(kBerlin, 2, 0), now + 30 * kDayMs);
  const tieA = concertAt("tie-a", destination(kBerlin, 10, 90), now + 3 * kDayMs);
  const tieB = concertAt("tie-b", destination(kBerlin, 10, 90), now + 3 * kDayMs);

  it.each([
    ["date", [nearNextMonth, farNextWeek], ["far-next-week", "near-next-month"]],
    ["distance", [farNextWeek, nearNextMonth], ["near-next-month", "far-next-week"]],
    ["date", [tieB, tieA], ["tie-b", "tie-a"]],
    ["distance", [tieA, nearNextMonth, tieB], ["near-next-month", "tie-a", "tie-b"]],
  ] as const)("sorts by %s, ties in the order met", (sort, met, expected) => {
    const picked = concerts.pickNearbyConcerts(met, { ...search, sort }, new Date(now));
    expect(ids(picked)).toEqual(expected);
  });
});

describe("geohashQueryBounds", () => {
  /** Whether a venue's stored 12-character hash falls in one of the ranges. */
  function covered(bounds: [string, string][], at: GeoPoint): boolean {
    const hash = ngeohash.encode(at.latitude, at.longitude, 12);
    return bounds.some(([start, end]) => start <= hash && hash <= end);
  }

  it.each([
    ["at 52° N, radius 5", kAt52North, 5],
    ["at 52° N, radius 19", kAt52North, 19],
    ["at 52° N, radius 20", kAt52North, 20],
    ["at 52° N, radius 200", kAt52North, 200],
    ["on the equator, radius 50", { latitude: 0, longitude: 0 }, 50],
    ["just west of the date line", kBeforeDateLine, 120],
    ["just east of the date line", { latitude: 65, longitude: -179.99 }, 50],
    ["at 80° N", { latitude: 80, longitude: 20 }, 200],
    ["with the pole inside", { latitude: 89.5, longitude: 100 }, 200],
    ["in the far south", { latitude: -85, longitude: -60 }, 150],
  ])("covers the whole circle %s with at most 16 ranges", (_, center, radiusKm) => {
    const bounds = concerts.geohashQueryBounds(center, radiusKm);
    expect(bounds.length).toBeGreaterThan(0);
    expect(bounds.length).toBeLessThanOrEqual(concerts.kMaxQueryCells);
    const missed: GeoPoint[] = [];
    for (const fraction of [0, 0.5, 0.999]) {
      for (let bearing = 0; bearing < 360; bearing += 5) {
        const at = destination(center, radiusKm * fraction, bearing);
        if (!covered(bounds, at)) missed.push(at);
      }
    }
    expect(missed).toEqual([]);
  });

  it("stays with cells near the circle: at 52° N no range starts far away", () => {
    const bounds = concerts.geohashQueryBounds(kAt52North, 19);
    for (const [start] of bounds) {
      const cell = ngeohash.decode(start);
      expect(concerts.distanceInKM(kAt52North, cell)).toBeLessThan(19 + 60);
    }
  });

  it("ranges from a cell's hash to the hash and a '~'", () => {
    for (const [start, end] of concerts.geohashQueryBounds(kBerlin, 50)) {
      expect(end).toBe(`${start}~`);
      expect(start).toMatch(/^[0-9b-hjkmnp-z]+$/);
    }
  });

  it("encodes the reference point as u4pruydqqvj and covers it with a prefix", () => {
    const reference = { latitude: 57.64911, longitude: 10.40744 };
    expect(ngeohash.encode(reference.latitude, reference.longitude, 11)).toBe("u4pruydqqvj");
    const precision = concerts.geohashPrecision(reference, 5);
    const prefixes = concerts.geohashQueryBounds(reference, 5).map(([start]) => start);
    expect(prefixes).toContain("u4pruydqqvj".slice(0, precision));
  });
});

describe("fetchConcertsNearby", () => {
  const search = { genres: [], sort: "distance" } as const;
  const found = async (center: GeoPoint, radiusKm: number) =>
    (await concerts.fetchConcertsNearby({ ...search, center, radiusKm })).map(
      (concert) => concert.id,
    );

  it("finds the concert just inside 19 km at 52° N, and skips undated and placeless ones", async () => {
    expect(await found(kAt52North, 19)).toEqual(["inside-19"]);
  });

  it("finds concerts just inside 200 km at 52° N, nearest first, and none beyond", async () => {
    expect(await found(kAt52North, 200)).toEqual(["inside-19", "inside-200"]);
  });

  it("finds a concert on the other side of the date line", async () => {
    const [concert] = await concerts.fetchConcertsNearby({
      ...search,
      center: kBeforeDateLine,
      radiusKm: 50,
    });
    expect(concert?.id).toBe("across-date-line");
    expect(concert?.distanceKm).toBeCloseTo(40, 3);
  });

  it("finds the reference point's concert at the smallest radius", async () => {
    expect(await found({ latitude: 57.649, longitude: 10.4074 }, 5)).toEqual(["reference"]);
  });

  it("reads one concert, and null for none", async () => {
    expect((await concerts.readConcert("inside-19"))?.concertName).toBe("inside-19");
    expect(await concerts.readConcert("missing")).toBeNull();
  });
});
