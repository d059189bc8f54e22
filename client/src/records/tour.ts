import { Timestamp } from "@lyravine/sdk";

import { flagField, stampField, textField } from "./fieldReaders";

/** What the artist types into the "Add Concert" dialog; an untouched text stays empty. */
export interface TourFields {
  concertName: string;
  venue: string;
  /** The street address. */
  location: string;
  city: string;
  country: string;
  /** The ticket price in euros, as typed. */
  price: string;
  ticketsAvailable: boolean;
  ticketPlatform: string;
}

/** `users/{uid}/tours/{tourID}`, written whole by the artist. */
export interface TourRecord extends TourFields {
  id: string;
  artistID: string;
  /** The concert's start; null when missing. */
  date: Timestamp | null;
  flyerURL: string;
  /** The artist's clock at saving. */
  dateCreated: Timestamp | null;
}

export function tourRecordOf(id: string, data: Record<string, unknown>): TourRecord {
  return {
    id: textField(data["id"]) || id,
    artistID: textField(data["artistID"]),
    concertName: textField(data["concertName"]),
    venue: textField(data["venue"]),
    location: textField(data["location"]),
    city: textField(data["city"]),
    country: textField(data["country"]),
    price: textField(data["price"]),
    date: stampField(data["date"]),
    ticketsAvailable: flagField(data["ticketsAvailable"]),
    ticketPlatform: textField(data["ticketPlatform"]),
    flyerURL: textField(data["flyerURL"]),
    dateCreated: stampField(data["dateCreated"]),
  };
}

export function newTourRecord(
  id: string,
  artistID: string,
  fields: TourFields,
  start: Date,
  flyerURL: string,
): TourRecord {
  return {
    id,
    artistID,
    ...fields,
    // The link box is hidden while tickets are not sold; what it held then is not meant.
    ticketPlatform: fields.ticketsAvailable ? fields.ticketPlatform : "",
    date: Timestamp.fromDate(start),
    flyerURL,
    dateCreated: Timestamp.now(),
  };
}

/**
 * Earliest first; a tour without a date sorts as if it started at `now`, so an entry the
 * artist never dated stays among the current ones. Ties keep their order.
 */
export function byStart(tours: readonly TourRecord[], now: Date): TourRecord[] {
  const start = (tour: TourRecord) => tour.date?.toMillis() ?? now.getTime();
  return [...tours].sort((a, b) => start(a) - start(b));
}
