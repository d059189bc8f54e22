import type { Timestamp } from "@lyravine/sdk";

import { stampField, textField } from "./fieldReaders";

/** A position on the globe in degrees. */
export interface GeoPoint {
  latitude: number;
  longitude: number;
}

/**
 * `tours/{concertID}`: a tour date as the service publishes it for the nearby search, with the
 * venue's position and the artist's genre and name. Read only.
 */
export interface ConcertRecord {
  id: string;
  concertName: string;
  artistName: string;
  venue: string;
  city: string;
  country: string;
  flyerURL: string;
  ticketPlatform: string;
  /** The artist's genre; empty when missing. */
  genre: string;
  /** Base-32 geohash of the venue; empty when missing. */
  geohash: string;
  /** The concert's start; null when missing. */
  date: Timestamp | null;
  /** The venue's position; null when either coordinate is missing or out of range. */
  position: GeoPoint | null;
}

/** Sort modes of the nearby list: "Nearby" and "Soon". */
export type ConcertSort = "distance" | "date";

/** A concert that passed the nearby search, with its distance from the searcher. */
export interface NearbyConcert extends ConcertRecord {
  date: Timestamp;
  position: GeoPoint;
  distanceKm: number;
}

function coordinate(value: unknown, limit: number): number | null {
  return typeof value === "number" && Number.isFinite(value) && Math.abs(value) <= limit
    ? value
    : null;
}

function positionOf(data: Record<string, unknown>): GeoPoint | null {
  const latitude = coordinate(data["latitude"], 90);
  const longitude = coordinate(data["longitude"], 180);
  return latitude === null || longitude === null ? null : { latitude, longitude };
}

export function concertRecordOf(id: string, data: Record<string, unknown>): ConcertRecord {
  return {
    id,
    concertName: textField(data["concertName"]),
    artistName: textField(data["artistName"]),
    venue: textField(data["venue"]),
    city: textField(data["city"]),
    country: textField(data["country"]),
    flyerURL: textField(data["flyerURL"]),
    ticketPlatform: textField(data["ticketPlatform"]),
    genre: textField(data["genre"]),
    geohash: textField(data["geohash"]),
    date: stampField(data["date"]),
    position: positionOf(data),
  };
}
