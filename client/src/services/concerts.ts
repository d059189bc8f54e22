import { collection, doc, endAt, getDoc, getDocs, orderBy, query, startAt } from "@lyravine/sdk";
import ngeohash from "ngeohash";

import { db } from "../backend";
import {
  type ConcertRecord,
  concertRecordOf,
  type ConcertSort,
  type GeoPoint,
  type NearbyConcert,
} from "../records/concert";

import { callFunction, type CityLookup } from "./callables";

const kEarthRadiusKm = 6371;
/** A concert that started this long ago still counts as upcoming. */
const kStartedGraceMs = 5 * 60 * 1000;
/** Sorts after every base-32 geohash character, so `[cell, cell + "~"]` spans the cell. */
const kAfterEveryCell = "~";
/** Range queries one search may send; the finest cells that cover the circle within it win. */
export const kMaxQueryCells = 16;
/** Finer cells than this only multiply queries without narrowing the answer further. */
const kFinestPrecision = 9;

const toRadians = (degrees: number) => (degrees * Math.PI) / 180;
const toDegrees = (radians: number) => (radians * 180) / Math.PI;

/** Great-circle distance in kilometres (haversine, on a sphere of radius 6371 km). */
export function distanceInKM(from: GeoPoint, to: GeoPoint): number {
  const phi1 = toRadians(from.latitude);
  const phi2 = toRadians(to.latitude);
  const dPhi = phi2 - phi1;
  const dLambda = toRadians(to.longitude - from.longitude);
  const a = Math.sin(dPhi / 2) ** 2 + Math.cos(phi1) * Math.cos(phi2) * Math.sin(dLambda / 2) ** 2;
  return kEarthRadiusKm * 2 * Math.atan2(Math.sqrt(a), Math.sqrt(1 - a));
}

/** The latitude and longitude box around a circle on the sphere; longitudes may pass ±180. */
interface CircleBox {
  south: number;
  north: number;
  west: number;
  east: number;
}

/**
 * The smallest box holding every point within `radiusKm` of `center`. A circle that reaches a
 * pole spans every longitude; otherwise the widest longitude offset is
 * asin(sin(r / R) / cos(latitude)), which the circle reaches north of its centre's parallel.
 */
function circleBox(center: GeoPoint, radiusKm: number): CircleBox {
  const angle = radiusKm / kEarthRadiusKm;
  const latitude = toRadians(center.latitude);
  const south = toDegrees(latitude - angle);
  const north = toDegrees(latitude + angle);
  if (north >= 90 || south <= -90 || Math.sin(angle) >= Math.cos(latitude)) {
    return { south: Math.max(south, -90), north: Math.min(north, 90), west: -180, east: 180 };
  }
  const spread = toDegrees(Math.asin(Math.sin(angle) / Math.cos(latitude)));
  return {
    south,
    north,
    west: center.longitude - spread,
    east: center.longitude + spread,
  };
}

/** A grid of geohash cells of one length: each character adds five bits, longitude first. */
interface CellGrid {
  precision: number;
  rows: number;
  columns: number;
  cellHeight: number;
  cellWidth: number;
}

function gridOf(precision: number): CellGrid {
  const bits = 5 * precision;
  const rows = 2 ** Math.floor(bits / 2);
  const columns = 2 ** Math.ceil(bits / 2);
  return { precision, rows, columns, cellHeight: 180 / rows, cellWidth: 360 / columns };
}

/** The first row and column of the box's cells and how many of each it needs. */
function boxSpan(grid: CellGrid, box: CircleBox) {
  const rowOf = (latitude: number) =>
    Math.min(grid.rows - 1, Math.floor((latitude + 90) / grid.cellHeight));
  const columnOf = (longitude: number) => Math.floor((longitude + 180) / grid.cellWidth);
  const firstRow = rowOf(box.south);
  const firstColumn = box.east - box.west >= 360 ? 0 : columnOf(box.west);
  return {
    firstRow,
    rowCount: rowOf(box.north) - firstRow + 1,
    firstColumn,
    columnCount: Math.min(grid.columns, columnOf(box.east) - firstColumn + 1),
  };
}

/**
 * Geohash length for a search: the longest whose cells cover the whole circle (its box at the
 * centre's latitude) with at most `kMaxQueryCells` cells. Length 1 covers any circle up to a few
 * thousand kilometres with 16 cells; beyond that it is used with more.
 */
export function geohashPrecision(center: GeoPoint, radiusKm: number): number {
  const box = circleBox(center, radiusKm);
  for (let precision = kFinestPrecision; precision > 1; precision -= 1) {
    const span = boxSpan(gridOf(precision), box);
    if (span.rowCount * span.columnCount <= kMaxQueryCells) return precision;
  }
  return 1;
}

/** Every geohash cell of the search's length that meets the circle's box. */
function coveringCells(center: GeoPoint, radiusKm: number): string[] {
  const grid = gridOf(geohashPrecision(center, radiusKm));
  const span = boxSpan(grid, circleBox(center, radiusKm));
  const wrappedColumn = (column: number) => ((column % grid.columns) + grid.columns) % grid.columns;
  // The box's south-west cell by its centre, so that no boundary rounding picks its neighbour.
  let rowStart = ngeohash.encode(
    -90 + (span.firstRow + 0.5) * grid.cellHeight,
    -180 + (wrappedColumn(span.firstColumn) + 0.5) * grid.cellWidth,
    grid.precision,
  );
  const cells = new Set<string>();
  for (let row = 0; row < span.rowCount; row += 1) {
    let cell = rowStart;
    for (let column = 0; column < span.columnCount; column += 1) {
      cells.add(cell);
      cell = ngeohash.neighbor(cell, [0, 1]);
    }
    rowStart = ngeohash.neighbor(rowStart, [1, 0]);
  }
  return [...cells];
}

/**
 * The `[start, end]` ranges of `geohash` to query: one per covering cell, from the cell's hash
 * to the hash followed by "~", so that every venue inside the cell falls in its range.
 */
export function geohashQueryBounds(center: GeoPoint, radiusKm: number): [string, string][] {
  return coveringCells(center, radiusKm).map((cell) => [cell, cell + kAfterEveryCell]);
}

export interface NearbySearch {
  center: GeoPoint;
  radiusKm: number;
  /** Genre names as the list writes them; empty means every genre. */
  genres: readonly string[];
  sort: ConcertSort;
}

/**
 * The concerts the search shows, from the candidates in the order they were met: upcoming
 * (started at most five minutes before `now`), of a selected genre when any is selected,
 * within the radius; sorted by start or distance, ties in the order met. A concert without a
 * position or start is never shown.
 */
export function pickNearbyConcerts(
  candidates: readonly ConcertRecord[],
  search: NearbySearch,
  now: Date,
): NearbyConcert[] {
  const wanted = new Set(search.genres.map((genre) => genre.toLowerCase()));
  const picked: NearbyConcert[] = [];
  for (const concert of candidates) {
    const { date, position } = concert;
    if (date === null || position === null) continue;
    if (wanted.size > 0 && !wanted.has(concert.genre.toLowerCase())) continue;
    if (date.toMillis() + kStartedGraceMs < now.getTime()) continue;
    const distanceKm = distanceInKM(search.center, position);
    if (distanceKm * 1000 > search.radiusKm * 1000) continue;
    picked.push({ ...concert, date, position, distanceKm });
  }
  const key =
    search.sort === "date"
      ? (concert: NearbyConcert) => concert.date.toMillis()
      : (concert: NearbyConcert) => concert.distanceKm;
  return picked.sort((a, b) => key(a) - key(b));
}

const concerts = () => collection(db, "tours");

async function concertsInRange([start, end]: [string, string]): Promise<ConcertRecord[]> {
  const snapshot = await getDocs(query(concerts(), orderBy("geohash"), startAt(start), endAt(end)));
  return snapshot.docs.map((entry) => concertRecordOf(entry.id, entry.data() ?? {}));
}

/**
 * The concerts of the search, sorted: every covering cell is queried at once, the answers are
 * merged by document id, then filtered and sorted. Rejects when any query fails.
 */
export async function fetchConcertsNearby(search: NearbySearch): Promise<NearbyConcert[]> {
  const answers = await Promise.all(
    geohashQueryBounds(search.center, search.radiusKm).map(concertsInRange),
  );
  const merged = new Map<string, ConcertRecord>();
  for (const concert of answers.flat()) {
    if (!merged.has(concert.id)) merged.set(concert.id, concert);
  }
  return pickNearbyConcerts([...merged.values()], search, new Date());
}

/** One concert, or null when there is none with this id. */
export async function readConcert(id: string): Promise<ConcertRecord | null> {
  const snapshot = await getDoc(doc(concerts(), id));
  return snapshot.exists() ? concertRecordOf(id, snapshot.data() ?? {}) : null;
}

/** Whether the service can place the city on the map, and where. */
export async function lookUpCity(city: string, country: string): Promise<CityLookup> {
  const data = await callFunction("lookUpCityV1", { city, country });
  return { ...data, found: data?.found === true };
}
